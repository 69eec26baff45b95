#pragma once

#include <juce_core/juce_core.h>

// Where preset files live. Both folders are resolved from the environment each
// time these are called; the preset manager resolves them once, when the module
// is loaded.
namespace orvex::PresetFolders
{
// The user's documents folder. On Linux: $XDG_DOCUMENTS_DIR when it names an
// existing folder, otherwise the XDG_DOCUMENTS_DIR entry of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), otherwise ~/Documents.
// Elsewhere: the framework's user documents folder.
juce::File userDocumentsFolder();

// Shared folder that the installer fills with factory presets; never written.
juce::File factoryPresetFolder();

// Folder the plug-in writes user presets to: under the user's documents folder, on
// every platform (the shared one is the installer's, and /opt on Linux).
juce::File userPresetFolder();
} // namespace orvex::PresetFolders
