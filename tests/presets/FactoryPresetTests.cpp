/*
 * Checks the factory presets in the source tree, first as files and then through the preset
 * manager. The file tests parse the XML and compare ids, ranges and exact text with a fresh
 * parameter host. The last test copies the tree into the fixture's factory folder, then lists the
 * presets and loads each by name. Values travel as a map from parameter id to float, so XML and
 * live parameters can be compared directly.
 */
#include "PresetFiles.h"
#include "TempPresetFolders.h"

#include "presets/PresetName.h"

#include <cmath>

using orvex::PresetManager;

namespace
{
const juce::File source { ORVEX_FACTORY_PRESET_SOURCE };

juce::Array<juce::File> factoryFiles()
{
    return source.findChildFiles (juce::File::findFiles, true, "*.preset");
}

ParameterValues fileValues (const juce::XmlElement& xml)
{
    ParameterValues values;
    for (auto* param : xml.getChildIterator())
        values[param->getStringAttribute ("id")] = static_cast<float> (param->getDoubleAttribute ("value"));
    return values;
}

// The tolerance scales with values above 1 and stays fixed below that: 6000 may differ by 0.06,
// but 0.5 only by 0.00001.
void expectNear (const ParameterValues& actual, const ParameterValues& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-5f * std::max (1.0f, std::abs (value))) << id;
}
} // namespace

TEST (FactoryPresetFiles, AreCompleteLegalPresetsInTheManagersOwnFormat)
{
    ParameterHost host;
    auto ids = parameterIds (host);
    // Both id lists are sorted before they are compared, so the order in the file is free, but a
    // missing, extra or repeated id fails.
    ids.sort (false);

    juce::StringArray names;
    for (const auto& file : factoryFiles())
    {
        SCOPED_TRACE (file.getRelativePathFrom (source).toStdString());
        const auto name = file.getFileNameWithoutExtension();
        EXPECT_TRUE (orvex::isSafePresetName (name));
        EXPECT_FALSE (names.contains (name)) << "names must be unique across categories";
        names.add (name);

        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "op");
        EXPECT_EQ (xml->toString(), file.loadFileAsString()) << "not written as the preset manager writes";

        juce::StringArray fileIds;
        for (auto* param : xml->getChildIterator())
        {
            EXPECT_EQ (param->getTagName(), "PARAM");
            fileIds.add (param->getStringAttribute ("id"));
        }
        fileIds.sort (false);
        EXPECT_EQ (fileIds, ids);

        for (const auto& [id, value] : fileValues (*xml))
        {
            const auto range = host.parameters.getParameterRange (id);
            EXPECT_TRUE (value >= range.start && value <= range.end) << id;
            if (range.interval > 0.0f)
            {
                EXPECT_EQ (value, std::round (value)) << id;
            }
        }
    }
    EXPECT_TRUE (names.contains ("INITIALIZE"));
}

TEST (FactoryPresetFiles, InitializeHoldsTheDefaults)
{
    const auto xml = juce::parseXML (source.getChildFile ("INITIALIZE.preset"));
    ASSERT_NE (xml, nullptr);
    expectNear (fileValues (*xml), rawValues (ParameterHost().parameters));
}

using InstalledFactoryPresets = TempPresetFolders;

TEST_F (InstalledFactoryPresets, ListAndLoadByName)
{
    ASSERT_TRUE (source.copyDirectoryTo (factory));

    juce::StringArray topLevel;
    for (const auto& file : source.findChildFiles (juce::File::findFiles, false, "*.preset"))
        if (file.getFileNameWithoutExtension() != "INITIALIZE")
            topLevel.add (file.getFileNameWithoutExtension());
    topLevel.sortNatural();
    EXPECT_EQ (PresetManager::getAllFactoryPresetNames(), topLevel);
    // The extra one is INITIALIZE, which topLevel leaves out: with ten listed names, at least
    // twelve files are needed to prove that one sits in a subfolder.
    EXPECT_GT (factoryFiles().size(), topLevel.size() + 1) << "some presets belong in category folders";

    ParameterHost host;
    PresetManager manager (host.parameters);
    for (const auto& file : factoryFiles())
    {
        const auto name = file.getFileNameWithoutExtension();
        SCOPED_TRACE (name.toStdString());
        // True is expected only for files directly in the top folder, yet presets in category
        // folders must still load by their bare name.
        EXPECT_EQ (PresetManager::isFactoryPresetFile (name), file.getParentDirectory() == source);
        // Overwrites what the previous preset left, so a parameter that loading skips can show up
        // as a mismatch.
        setValues (host.parameters, unusualValues());
        ASSERT_TRUE (manager.loadPreset (name));
        EXPECT_EQ (manager.getCurrentPresetName(), name);
        expectNear (rawValues (host.parameters), fileValues (*juce::parseXML (file)));
    }
}
