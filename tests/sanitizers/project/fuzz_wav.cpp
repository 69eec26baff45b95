// Decodes arbitrary bytes as an impulse-response recording into one bank entry.
#include "FuzzSupport.h"

#include "tests/irs/ImpulseResponseBankProbe.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static ImpulseResponseBankProbe::Loader loader { 96000.0 }; // a rate factor of 2
    static ImpulseResponseBankProbe::Response entry;

    loader.load (reinterpret_cast<const char*> (data), (int) size, entry);
    for (const auto* channel : { &entry.left, &entry.right })
        for (float s : *channel)
            if (std::isnan (s))
                std::abort();
    return 0;
}
