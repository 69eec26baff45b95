#include "presets/PresetManager.h"

#include "presets/PresetFolders.h"
#include "presets/PresetName.h"
#include "presets/RestoredState.h"
#include "presets/XmlText.h"

namespace Utilities
{
juce::File PresetManager::factoryPresetDirectory = PresetFolders::factoryPresetFolder();
juce::File PresetManager::userPresetDirectory = PresetFolders::userPresetFolder();
const juce::String PresetManager::presetExtension { "preset" };
const juce::Identifier PresetManager::presetNameIdentifier { "presetName" };

namespace
{
// folder/name.preset, built by joining text: getChildFile would treat a name
// starting with '~' as a path in someone's home folder.
juce::File presetFile (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name + "."
                       + PresetManager::presetExtension);
}

juce::StringArray presetNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*." + PresetManager::presetExtension))
        if (const auto name = file.getFileNameWithoutExtension(); isSafePresetName (name))
            names.add (name);
    names.sortNatural();
    return names;
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters) : valueTreeState (parameters)
{
    if (! userPresetDirectory.exists())
        userPresetDirectory.createDirectory();
}

juce::StringArray PresetManager::getAllFactoryPresetNames()
{
    auto names = presetNamesIn (factoryPresetDirectory);
    names.removeString ("INITIALIZE");
    return names;
}

juce::StringArray PresetManager::getAllUserPresetNames() { return presetNamesIn (userPresetDirectory); }

bool PresetManager::isFactoryPresetFile (const juce::String& name)
{
    if (! isSafePresetName (name))
        return false;
    for (const auto& file : factoryPresetDirectory.findChildFiles (juce::File::findFiles, false))
        if (file.getFileNameWithoutExtension() == name)
            return true;
    return false;
}

bool PresetManager::savePreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return false;

    // The folder may have been removed since construction.
    if (userPresetDirectory.createDirectory().failed())
        return false;

    const auto xml = valueTreeState.copyState().createXml();
    if (xml == nullptr || ! xml->writeTo (presetFile (userPresetDirectory, name)))
        return false;

    currentPresetName = name;
    return true;
}

bool PresetManager::loadPreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return false;

    juce::Array<juce::File> places;
    for (const auto& category : factoryPresetDirectory.findChildFiles (juce::File::findDirectories, false))
        places.add (presetFile (category, name));
    places.add (presetFile (userPresetDirectory, name));
    places.add (presetFile (factoryPresetDirectory, name));

    for (const auto& file : places)
    {
        if (! file.existsAsFile())
            continue;

        const auto document = parseXmlFileSafely (file);
        if (document == nullptr)
            return false;

        const auto state = restorableState (*document, valueTreeState);
        if (! state.isValid())
            return false;

        valueTreeState.replaceState (state);
        currentPresetName = name;
        return true;
    }
    return false;
}

bool PresetManager::deletePreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return false;

    const auto file = presetFile (userPresetDirectory, name);
    if (file.isDirectory() || ! file.deleteFile())
        return false;

    currentPresetName = {};
    return true;
}

void PresetManager::setCurrentPresetName (const juce::String& name) { currentPresetName = name; }

juce::String PresetManager::getCurrentPresetName() const { return currentPresetName; }
} // namespace Utilities
