#include "plugin/OrvexPlateProcessor.h"

#include "presets/RestoredState.h"
#include "presets/XmlText.h"

// The saved state: the parameter tree as XML in the framework's binary block
// (marker, byte count, UTF-8 text, zero byte), with the current preset name as
// an attribute of the root.

namespace
{
// The framework's getXmlFromBinary, reading the text through the parser guard:
// the block comes from a project file and may be damaged.
std::unique_ptr<juce::XmlElement> xmlFromBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 marker = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != marker)
        return nullptr;

    const auto count = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto available = static_cast<juce::uint32> (sizeInBytes - 8);
    return orvex::parseXmlSafely (juce::addBytesToPointer (data, 8), std::min (count, available));
}
} // namespace

void OrvexPlateProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty (orvex::PresetManager::presetNameIdentifier, presetManager.getCurrentPresetName(), nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvexPlateProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = xmlFromBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto state = orvex::restorableState (*xml, parameters);
    if (! state.isValid())
        return;

    const auto& nameId = orvex::PresetManager::presetNameIdentifier;
    if (state.hasProperty (nameId))
        presetManager.setCurrentPresetName (state.getProperty (nameId).toString());

    restoringState = true;
    parameters.replaceState (state);
    restoringState = false;
    // Hosts restore a project after preparing, on whatever thread they like but the audio
    // thread's: the project's own selection is decoded here and plays from the first sample.
    if (beforeFirstBlock())
        reverb->preload (currentValues());
}
