// Decodes arbitrary bytes as an impulse-response recording into one bank entry pair.
#include "FuzzSupport.h"

#include "tests/irs/ImpulseResponseBankProbe.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static ImpulseResponseBankProbe::Loader loader { 96000.0 }; // a rate factor of 2
    static auto left = std::make_unique<ImpulseResponseBankProbe::ImpulseResponse>();
    static auto right = std::make_unique<ImpulseResponseBankProbe::ImpulseResponse>();

    loader.load (reinterpret_cast<const char*> (data), (int) size, *left, *right);
    for (const auto* entry : { left.get(), right.get() })
        for (const auto& partition : *entry)
            for (float s : partition)
                if (std::isnan (s))
                    std::abort();
    return 0;
}
