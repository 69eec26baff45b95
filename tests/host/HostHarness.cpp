#include "HostHarness.h"

#include <gtest/gtest.h>

namespace HostHarness
{
juce::String formatName (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

namespace
{
juce::AudioPluginFormat& pluginFormat (Format format)
{
    static juce::VST3PluginFormat vst3;
    static juce::LV2PluginFormat lv2;
    if (format == Format::vst3)
        return vst3;
    return lv2;
}

juce::String identifier (Format format)
{
    // The binaries sit inside their bundles: "Orvex Plate.vst3/Contents/x86_64-linux/Orvex Plate.so"
    // and "Orvex Plate.lv2/Orvex Plate.so".
    if (format == Format::vst3)
        return juce::File (ORVEX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();

    // LV2 hosting does not read LV2_PATH: load the build's LV2 folder explicitly
    // and find the plug-in by its URI.
    static const bool searched = [] {
        juce::FileSearchPath path (juce::File (ORVEX_LV2_BINARY).getParentDirectory().getParentDirectory().getFullPathName());
        pluginFormat (Format::lv2).searchPathsForPlugins (path, false);
        return true;
    }();
    juce::ignoreUnused (searched);
    return ORVEX_LV2_URI;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize)
{
    auto& pluginFormatRef = pluginFormat (format);
    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginFormatRef.findAllTypesForFile (descriptions, identifier (format));
    if (descriptions.isEmpty())
    {
        ADD_FAILURE() << "no " << formatName (format) << " plug-in found at " << identifier (format);
        return {};
    }

    juce::String error;
    auto instance = pluginFormatRef.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not create " << formatName (format) << " instance: " << error;
    return instance;
}

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, int index)
{
    return *instance.getParameters()[index];
}

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (1024) == name)
            return *p;
    throw std::runtime_error (("no parameter named " + name).toStdString());
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void prepareStereo (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    instance.setBusesLayout (layout);
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);
}
} // namespace HostHarness
