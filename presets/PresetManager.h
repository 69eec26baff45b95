#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace orvex
{
// One preset as the preset menu lists it.
struct PresetEntry
{
    juce::String name;
    juce::String category; // the subfolder it sits in; empty at the top of its folder
    bool factory = false;

    bool operator== (const PresetEntry& other) const
    {
        return name == other.name && category == other.category && factory == other.factory;
    }
};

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
    // True for "INITIALIZE" and for any factory preset, in a category or not.
    static bool isFactoryPresetName (const juce::String& name);
    // True when name.preset is directly in the user folder.
    static bool isUserPresetName (const juce::String& name);

    // Every preset in menu order: "INITIALIZE", the presets at the top of the
    // factory folder, then each category (subfolder) of the factory folder with
    // its presets, then the user folder's presets and its categories likewise;
    // categories and names in natural order.
    static std::vector<PresetEntry> getAllPresets();

    // Writes the current parameters to the user folder as name.preset,
    // replacing any file of that name. On success the preset becomes the
    // current one; on failure nothing changes.
    bool savePreset (const juce::String& name);

    // Looks for name.preset in the factory subfolders, then the user folder and
    // its subfolders, then the factory folder, and replaces the parameter state with the first
    // one found. False, with nothing changed, when there is none or it is not
    // a readable preset.
    bool loadPreset (const juce::String& name);

    // Removes name.preset from the user folder (never a factory file). True when
    // no such file remains; the current name is then cleared.
    bool deletePreset (const juce::String& name);

    // Names the current preset without loading it (a restored state); the
    // preset's file, where there is one, tells what counts as modified.
    void setCurrentPresetName (const juce::String& name);
    juce::String getCurrentPresetName() const;

    // True when a parameter other than Bypass differs from the current preset
    // as it was loaded or saved. Bypass is a listening switch, not part of the
    // sound a preset holds. False without a current preset.
    bool isModified() const;

private:
    void rememberPresetValues();
    void rememberPresetValues (const juce::ValueTree& state);

    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::String currentPresetName;
    // The current preset's parameters (0..1 of each range), by identifier.
    std::map<juce::String, float> presetValues;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace orvex
