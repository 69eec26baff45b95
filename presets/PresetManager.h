#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Utilities
{
// Factory presets (read only, installed with the product) and user presets
// (written, read and deleted here), one XML file per preset named
// "<preset name>.preset", plus the name of the current preset.
// Every operation runs on the message thread.
class PresetManager
{
public:
    // Resolved once, when the module is loaded (see PresetFolders.h).
    static juce::File factoryPresetDirectory;
    static juce::File userPresetDirectory;
    static const juce::String presetExtension;
    static const juce::Identifier presetNameIdentifier;

    // Creates the user preset folder when it is missing.
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameters);

    // Preset files directly in the factory folder, in natural order, without
    // "INITIALIZE" (the editor offers that one on its own).
    static juce::StringArray getAllFactoryPresetNames();
    // Preset files directly in the user folder, in natural order.
    static juce::StringArray getAllUserPresetNames();
    // True when a file directly in the factory folder, whatever its extension,
    // is called name.
    static bool isFactoryPresetFile (const juce::String& name);

    // Writes the current parameters to the user folder as name.preset,
    // replacing any file of that name. On success the preset becomes the
    // current one; on failure nothing changes.
    bool savePreset (const juce::String& name);

    // Looks for name.preset in the factory subfolders, then the user folder,
    // then the factory folder, and replaces the parameter state with the first
    // one found. False, with nothing changed, when there is none or it is not
    // a readable preset.
    bool loadPreset (const juce::String& name);

    // Removes name.preset from the user folder (never a factory file). True when
    // no such file remains; the current name is then cleared.
    bool deletePreset (const juce::String& name);

    void setCurrentPresetName (const juce::String& name);
    juce::String getCurrentPresetName() const;

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::String currentPresetName;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace Utilities
