// Restores arbitrary bytes as the plug-in's saved state, then saves it again.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& p = FuzzSupport::processor();
    p.setStateInformation (data, (int) size);
    FuzzSupport::checkParameters (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    FuzzSupport::checkParameters (p);
    return 0;
}
