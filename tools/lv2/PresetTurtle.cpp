/*
 * Lists the presets of a factory folder and builds the Turtle text that offers them to LV2 hosts.
 * The list from factoryPresets goes to both presetTurtle and manifestAdditions, and its order is
 * the order of the output. Both name a preset through presetUri, so the short manifest entry and
 * the full description share one subject. The functions return strings and write no file; the
 * state text comes from the caller's stateOf.
 */
#include "PresetTurtle.h"

namespace orvex::lv2
{
namespace
{
const juce::String extension = ".preset";

// Lower case words joined by hyphens: "Lead Guitar Throw" is "lead-guitar-throw".
juce::String slug (const juce::String& text)
{
    juce::String out;
    // Anything but an ASCII letter or digit becomes a hyphen, accented letters included: "Café 2"
    // gives "caf--2" here and "caf-2" at the end.
    for (auto c : text.toLowerCase())
        out << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? juce::String::charToString (c) : juce::String ("-"));
    // One replace can leave a pair behind, so it repeats until none is left: "----" becomes "--",
    // then "-".
    while (out.contains ("--"))
        out = out.replace ("--", "-");
    return out.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
}

juce::String quoted (const juce::String& text)
{
    // Backslashes are doubled first. The other way round, the backslash put before a quote would
    // be doubled too and the quote would end the Turtle string early.
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

std::vector<juce::File> presetFilesIn (const juce::File& folder)
{
    // The search does not enter subfolders, and its order depends on the file system. The natural
    // sort makes the output repeatable and puts "Hall 2" before "Hall 10".
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*" + extension);
    std::vector<juce::File> sorted (files.begin(), files.end());
    std::sort (sorted.begin(), sorted.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    return sorted;
}

// Shared by both texts, since each Turtle document must declare the prefixes it uses. Declaring
// one again is valid Turtle, so this block can follow a manifest that already has some of them.
const char* prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
} // namespace

std::vector<FactoryPreset> factoryPresets (const juce::File& folder)
{
    std::vector<FactoryPreset> presets;
    // Only a file directly in the folder is left out under this name; one in a category would be
    // listed.
    for (const auto& file : presetFilesIn (folder))
        if (file.getFileNameWithoutExtension() != "INITIALIZE")
            presets.push_back ({ file.getFileNameWithoutExtension(), {} });

    auto categories = folder.findChildFiles (juce::File::findDirectories, false);
    std::sort (categories.begin(), categories.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    for (const auto& category : categories)
        for (const auto& file : presetFilesIn (category))
            presets.push_back ({ file.getFileNameWithoutExtension(), category.getFileName() });
    return presets;
}

juce::String presetUri (const juce::String& pluginUri, const FactoryPreset& preset)
{
    return pluginUri + "/presets/" + slug (preset.name);
}

juce::String bankUri (const juce::String& pluginUri, const juce::String& category)
{
    return pluginUri + "/banks/" + slug (category);
}

juce::String presetTurtle (const juce::String& pluginUri, const juce::String& stateProperty,
                           const std::vector<FactoryPreset>& presets,
                           const std::function<juce::String (const FactoryPreset&)>& stateOf)
{
    juce::String ttl (prefixes);
    juce::StringArray categories;

    // The state's property, defined for validators and curious hosts.
    ttl << "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
        << "\n<" << stateProperty << ">\n"
        << "\ta rdf:Property ;\n"
        << "\trdfs:label \"plug-in state\" ;\n"
        << "\trdfs:comment \"The plug-in's settings and current preset name, as the plug-in saves them.\" .\n";

    for (const auto& preset : presets)
    {
        ttl << "\n<" << presetUri (pluginUri, preset) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label " << quoted (preset.name) << " ;\n";
        if (preset.category.isNotEmpty())
        {
            // A preset without a category gets no bank. Categories are collected once each, in
            // order of first use, and described after the loop because a preset's statement is
            // still open here.
            ttl << "\tpset:bank <" << bankUri (pluginUri, preset.category) << "> ;\n";
            categories.addIfNotAlreadyThere (preset.category);
        }
        // stateOf runs once per preset, in list order. This line also closes the preset's
        // statement with the final dot.
        ttl << "\tstate:state [\n\t\t<" << stateProperty << "> " << quoted (stateOf (preset)) << "\n\t] .\n";
    }

    for (const auto& category : categories)
        ttl << "\n<" << bankUri (pluginUri, category) << ">\n"
            << "\ta pset:Bank ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label " << quoted (category) << " .\n";
    return ttl;
}

juce::String manifestAdditions (const juce::String& pluginUri, const std::vector<FactoryPreset>& presets)
{
    juce::String ttl (prefixes);
    // Relative references resolve against the manifest's own location, so orvex.ttl and
    // presets.ttl must lie beside it in the bundle.
    ttl << "\n<" << pluginUri << ">\n\trdfs:seeAlso <orvex.ttl> .\n";
    // Type, plug-in and label are enough for a host to list a preset; seeAlso leads it to the
    // state when it needs more.
    for (const auto& preset : presets)
        ttl << "\n<" << presetUri (pluginUri, preset) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label " << quoted (preset.name) << " ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n";
    return ttl;
}
} // namespace orvex::lv2
