// orvex_lv2_turtle BUNDLE FACTORY_PRESETS PLUGIN_URI LICENSE_URI
// Writes orvex.ttl and presets.ttl into the built LV2 bundle and lists them in its
// manifest (see CMakeLists.txt). The manifest is JUCE's, rewritten at every link; the
// lines added here replace those of an earlier run.

#include "ParameterTurtle.h"
#include "PresetTurtle.h"

#include "plugin/OrvexPlateProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
const juce::String marker = "# Added by orvex_lv2_turtle: units, scale points, presets.";

int fail (const juce::String& message)
{
    std::fprintf (stderr, "orvex_lv2_turtle: %s\n", message.toRawUTF8());
    return 1;
}

bool write (const juce::File& file, const juce::String& text)
{
    return file.replaceWithText (text, false, false, "\n");
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 5)
        return fail ("usage: orvex_lv2_turtle BUNDLE FACTORY_PRESETS PLUGIN_URI LICENSE_URI");

    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File factoryFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::String pluginUri (argv[3]), licenseUri (argv[4]);
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    if (! manifest.existsAsFile())
        return fail ("no manifest.ttl in " + bundle.getFullPathName());

    // The names given to the parameters here must be those of JUCE's description.
    const auto dsp = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    for (const auto& s : orvex::parameterTable)
        if (! dsp.contains ("plug:" + orvex::lv2::parameterName (s.id) + "\n"))
            return fail ("dsp.ttl does not describe the parameter " + juce::String (s.id) + " as plug:" + orvex::lv2::parameterName (s.id));

    const juce::ScopedJuceInitialiser_GUI juce;
    orvex::PresetManager::factoryPresetDirectory = factoryFolder;
    OrvexPlateProcessor processor;

    const auto presets = orvex::lv2::factoryPresets (factoryFolder);
    juce::StringArray names;
    for (const auto& preset : presets)
        if (! names.addIfNotAlreadyThere (preset.name))
            return fail ("two factory presets are called " + preset.name);

    juce::String failed;
    // The state JUCE's LV2 client stores: the processor's state block in JUCE's base 64,
    // under the plug-in's URI and ":StateString".
    const auto stateOf = [&] (const orvex::lv2::FactoryPreset& preset)
    {
        if (! processor.presetManager.loadPreset (preset.name))
            failed = preset.name;
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block.toBase64Encoding();
    };
    const auto presetsTtl = orvex::lv2::presetTurtle (pluginUri, pluginUri + ":StateString", presets, stateOf);
    if (failed.isNotEmpty())
        return fail ("the factory preset " + failed + " does not load");

    auto manifestText = manifest.loadFileAsString();
    if (manifestText.contains (marker))
        manifestText = manifestText.upToFirstOccurrenceOf (marker, false, false);
    manifestText = manifestText.trimEnd() + "\n\n" + marker + "\n" + orvex::lv2::manifestAdditions (pluginUri, presets);

    if (! write (bundle.getChildFile ("orvex.ttl"), orvex::lv2::parameterTurtle (pluginUri, licenseUri))
        || ! write (bundle.getChildFile ("presets.ttl"), presetsTtl)
        || ! write (manifest, manifestText))
        return fail ("cannot write into " + bundle.getFullPathName());

    std::printf ("orvex_lv2_turtle: %d presets in %s\n", (int) presets.size(), bundle.getFullPathName().toRawUTF8());
    return 0;
}
