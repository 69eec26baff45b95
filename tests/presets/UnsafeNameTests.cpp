/*
 * Tries preset names that could lead out of the preset folders, which each operation has to
 * refuse, and odd but allowed names, which have to work in full. The tests take a snapshot of the
 * whole test root and compare it after the calls, so a file written, changed or removed anywhere
 * below it shows up. Values and the current name are compared for refused names too, since a load
 * could change those without touching a file.
 */
#include "PresetFiles.h"
#include "TempPresetFolders.h"

#include "presets/PresetName.h"

using orvex::PresetManager;

namespace
{
// Every file and folder under a folder, with the files' contents.
std::map<juce::String, juce::String> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::String> entries;
    // Folders are entries as well, so one created by mistake is noticed. Hidden files are included
    // because ignoreHiddenFiles is not set.
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        entries[entry.getRelativePathFrom (folder)] = entry.isDirectory() ? "<folder>" : entry.loadFileAsString();
    return entries;
}

using UnsafeNameTest = ManagedPresetFolders;
} // namespace

TEST_F (UnsafeNameTest, HostileNamesTouchNoFile)
{
    // Preset files where an escaping name would land.
    const auto outside = root.getFullPathName() + "/Escaped";
    // With nothing at these places, loading through an escaping name would fail anyway and prove
    // nothing. From the user folder "../Escaped" leads to the sibling file, and an empty name plus
    // the extension gives ".preset".
    for (const auto& file : { root.getChildFile ("Escaped.preset"), user.getSiblingFile ("Escaped.preset"),
                              user.getChildFile (".preset"), user.getChildFile (".hidden.preset"),
                              factory.getSiblingFile ("Escaped.preset"), home.getChildFile ("Escaped.preset") })
        writePreset (file, { { "Plate", 0.0f } });
    writePreset (presetIn (user, "Keep"), { { "Plate", 1.0f } });

    const juce::String names[] = {
        "", "   ", "\t", ".", "..", ".hidden", "../Escaped", "../../Escaped", "../../../../Escaped",
        "Sub/../../Escaped", "~/Escaped", outside, "a/b", "a\\b", "..\\Escaped", "tab\there", "line\nbreak",
        juce::String::charToString (0x7f), "\x1b[31mred",
    };

    manager->setCurrentPresetName ("Keep");
    const auto before = snapshot (root);
    const auto values = rawValues (host.parameters);
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.quoted().toStdString());
        EXPECT_FALSE (orvex::isSafePresetName (name));
        EXPECT_FALSE (manager->savePreset (name));
        EXPECT_FALSE (manager->loadPreset (name));
        EXPECT_FALSE (manager->deletePreset (name));
        EXPECT_FALSE (PresetManager::isFactoryPresetFile (name));
        EXPECT_EQ (snapshot (root), before);
        EXPECT_EQ (rawValues (host.parameters), values);
        EXPECT_EQ (manager->getCurrentPresetName(), "Keep");
    }
}

TEST_F (UnsafeNameTest, UnusualButSafeNamesStayInTheUserFolder)
{
    const juce::String names[] = { "~", "~root", "Ambient...", "a..b", "a:b", "  padded  ",
                                   juce::CharPointer_UTF8 ("Pl\xc3\xa4tte \xe2\x9c\x93"), "100% Wet" };
    // The user folder is an entry itself, so it has to exist by now: the comparison below allows
    // for one added file and no added folder.
    const auto before = snapshot (root);
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.quoted().toStdString());
        ASSERT_TRUE (manager->savePreset (name));
        auto expected = before;
        // The content is taken from the file just written, as the point here is where a save lands
        // and not what it writes.
        expected[presetIn (user, name).getRelativePathFrom (root)] = presetIn (user, name).loadFileAsString();
        EXPECT_EQ (snapshot (root), expected);
        // The name comes back unchanged, with its padding, dots and non-ASCII characters intact.
        EXPECT_EQ (PresetManager::getAllUserPresetNames(), juce::StringArray (name));

        EXPECT_TRUE (manager->loadPreset (name));
        EXPECT_TRUE (manager->deletePreset (name));
        EXPECT_EQ (snapshot (root), before);
    }
}

TEST_F (UnsafeNameTest, FilesWithUnsafeNamesAreNotListed)
{
    for (auto folder : { factory, user })
    {
        writePreset (folder.getChildFile (".hidden.preset"), {});
        writePreset (folder.getChildFile ("Fine.preset"), {});
        // On Linux a backslash is an ordinary character, so this file lies directly in the folder.
        // Names with one are refused by load, so listing it would offer a preset that can't be
        // opened.
        writePreset (folder.getChildFile ("back\\slash.preset"), {});
    }
    EXPECT_EQ (PresetManager::getAllFactoryPresetNames(), juce::StringArray ("Fine"));
    EXPECT_EQ (PresetManager::getAllUserPresetNames(), juce::StringArray ("Fine"));
}
