#include "HostHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace HostHarness
{
juce::String formatName (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

std::vector<Format> formats()
{
   #if JUCE_PLUGINHOST_LV2
    return { Format::vst3, Format::lv2 };
   #else
    return { Format::vst3 };
   #endif
}

namespace
{
juce::AudioPluginFormat& pluginFormat (Format format)
{
    static juce::VST3PluginFormat vst3;
   #if JUCE_PLUGINHOST_LV2
    static juce::LV2PluginFormat lv2;
    if (format == Format::lv2)
        return lv2;
   #endif
    jassert (format == Format::vst3);
    return vst3;
}

// ORVEX_TEST_VST3_BUNDLE and ORVEX_TEST_LV2_FOLDER point the host at installed copies
// (e.g. ~/.vst3/Orvex Plate.vst3 and ~/.lv2) instead of the build's bundles. JUCE's Windows
// hosting finds nothing in a bundle folder: there the variable names the DLL inside it,
// "Orvex Plate.vst3/Contents/x86_64-win/Orvex Plate.vst3".
juce::String fromEnvironment (const char* name)
{
    const auto* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::String identifier (Format format)
{
    // The binaries sit inside their bundles: "Orvex Plate.vst3/Contents/x86_64-linux/Orvex Plate.so"
    // and "Orvex Plate.lv2/Orvex Plate.so".
    if (format == Format::vst3)
    {
        if (auto installed = fromEnvironment ("ORVEX_TEST_VST3_BUNDLE"); installed.isNotEmpty())
            return installed;
       #ifdef ORVEX_VST3_BINARY
        return juce::File (ORVEX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
       #else
        return {};
       #endif
    }

   #if JUCE_PLUGINHOST_LV2
    // LV2 hosting does not read LV2_PATH: load the build's LV2 folder explicitly
    // and find the plug-in by its URI.
    static const bool searched = [] {
        auto folder = fromEnvironment ("ORVEX_TEST_LV2_FOLDER");
        if (folder.isEmpty())
            folder = juce::File (ORVEX_LV2_BINARY).getParentDirectory().getParentDirectory().getFullPathName();
        juce::FileSearchPath path (folder);
        pluginFormat (Format::lv2).searchPathsForPlugins (path, false);
        return true;
    }();
    juce::ignoreUnused (searched);
    return ORVEX_LV2_URI;
   #else
    return {};
   #endif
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
