/*
 * Builds the preset folder paths from a documents folder with manufacturer and product subfolders
 * below it; the preset folders are neither created nor checked here. On Linux and BSD the user's
 * documents folder is searched for in several places, and an empty File means "not found", which
 * lets each source fall through to the next.
 */
#include "presets/PresetFolders.h"

namespace orvex::PresetFolders
{
namespace
{
juce::File productFolder (const juce::File& documents)
{
    return documents.getChildFile (JucePlugin_Manufacturer).getChildFile (JucePlugin_Name);
}

#if JUCE_LINUX || JUCE_BSD
juce::File homeFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

// An absolute path, with a leading $HOME or ${HOME} replaced; empty when the
// text is neither.
juce::File expandHome (juce::String path)
{
    path = path.trim().unquoted();
    for (const juce::String variable : { "${HOME}", "$HOME" })
    {
        const auto rest = path.substring (variable.length());
        // The text after the variable must be empty or start with a slash, so "$HOMEWORK/x" is not
        // read as $HOME. For "$HOME/Docs" the rest is "/Docs"; its slash is trimmed because
        // getChildFile returns an absolute path unchanged instead of placing it under home.
        if (path.startsWith (variable) && (rest.isEmpty() || rest.startsWithChar ('/')))
            return homeFolder().getChildFile (rest.trimCharactersAtStart ("/"));
    }
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

juce::File existingFolder (const juce::File& folder)
{
    return folder != juce::File() && folder.isDirectory() ? folder : juce::File();
}

juce::File configuredDocumentsFolder()
{
    if (const auto fromEnvironment = existingFolder (expandHome (juce::SystemStats::getEnvironmentVariable ("XDG_DOCUMENTS_DIR", {})));
        fromEnvironment != juce::File())
        return fromEnvironment;

    auto configHome = expandHome (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
    if (configHome == juce::File())
        configHome = homeFolder().getChildFile (".config");

    // The file is a shell fragment: the last assignment wins.
    juce::StringArray lines;
    configHome.getChildFile ("user-dirs.dirs").readLines (lines);
    juce::String documents;
    // An unreadable file gives no lines, so the result is empty and the caller falls back. The key
    // must match exactly, which skips a line commented out as "#XDG_DOCUMENTS_DIR=...".
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf ("=", false, false).trim() == "XDG_DOCUMENTS_DIR")
            documents = line.fromFirstOccurrenceOf ("=", false, false);
    return existingFolder (expandHome (documents));
}
#endif
} // namespace

juce::File userDocumentsFolder()
{
#if JUCE_LINUX || JUCE_BSD
    if (const auto configured = configuredDocumentsFolder(); configured != juce::File())
        return configured;
    // The last resort is returned whether or not it exists.
    return homeFolder().getChildFile ("Documents");
#else
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#endif
}

juce::File factoryPresetFolder()
{
    return productFolder (juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory))
        .getChildFile ("Factory Presets");
}

juce::File userPresetFolder()
{
    return productFolder (userDocumentsFolder()).getChildFile ("User Presets");
}
} // namespace orvex::PresetFolders
