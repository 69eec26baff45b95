/*
 * Lists, saves, loads and deletes presets, which are XML files of the parameter tree, and tells
 * whether the parameters have moved away from the current one. Saving, loading and deleting check
 * the name before it becomes a path, and change the current name only after the file work has
 * succeeded. The map presetValues holds normalised values by parameter ID: saving and loading fill
 * it from the live parameters, setCurrentPresetName from the preset's file. isModified compares
 * the live parameters with that map, so an empty map reads as unmodified.
 */
#include "presets/PresetManager.h"

#include "presets/PresetFolders.h"
#include "presets/PresetName.h"
#include "presets/RestoredState.h"
#include "presets/XmlText.h"
#include "catalogue/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace orvex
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

const juce::String initializeName { "INITIALIZE" };

juce::StringArray presetNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Names that loadPreset would refuse are not listed. The natural sort below puts "Plate 2"
    // before "Plate 10".
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*." + PresetManager::presetExtension))
        if (const auto name = file.getFileNameWithoutExtension(); isSafePresetName (name))
            names.add (name);
    names.sortNatural();
    return names;
}
juce::Array<juce::File> categoriesIn (const juce::File& folder)
{
    auto categories = folder.findChildFiles (juce::File::findDirectories, false);
    // The sort makes the order independent of the file system. presetFileNamed relies on it too:
    // when two categories hold the same name, the first in this order wins.
    std::sort (categories.begin(), categories.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    return categories;
}

// The presets of a folder and then of each of its categories.
void addPresetsOf (const juce::File& folder, bool factory, std::vector<PresetEntry>& entries)
{
    // getAllPresets has already put this entry at the top, so a factory file of that name would
    // show twice. A user preset with the name is still listed. Presets directly in the folder get
    // an empty category.
    for (const auto& name : presetNamesIn (folder))
        if (! (factory && name == initializeName))
            entries.push_back ({ name, {}, factory });
    for (const auto& category : categoriesIn (folder))
        for (const auto& name : presetNamesIn (category))
            entries.push_back ({ name, category.getFileName(), factory });
}

// The preset file that loading a name reads: the first of the factory
// categories, the user folder, the user categories and the factory folder that
// holds name.preset; a file that does not exist when none does.
juce::File presetFileNamed (const juce::String& name)
{
    // Names need not be unique across folders, so this order decides what loads: "Hall" in a
    // factory category hides "Hall" in the user folder.
    juce::Array<juce::File> places;
    for (const auto& category : categoriesIn (PresetManager::factoryPresetDirectory))
        places.add (presetFile (category, name));
    places.add (presetFile (PresetManager::userPresetDirectory, name));
    for (const auto& category : categoriesIn (PresetManager::userPresetDirectory))
        places.add (presetFile (category, name));
    places.add (presetFile (PresetManager::factoryPresetDirectory, name));

    for (const auto& file : places)
        if (file.existsAsFile())
            return file;
    return {};
}

// The bypass switch is not part of the sound a preset holds.
bool countsForModified (const juce::String& parameterId) { return parameterId != ParameterIds::bypass; }
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters) : valueTreeState (parameters)
{
    // A failure here is not reported; savePreset tries again and returns false if the folder still
    // cannot be made.
    if (! userPresetDirectory.exists())
        userPresetDirectory.createDirectory();
}

juce::StringArray PresetManager::getAllFactoryPresetNames()
{
    // Only the top folder is read; getAllPresets also covers the categories.
    auto names = presetNamesIn (factoryPresetDirectory);
    names.removeString ("INITIALIZE");
    return names;
}

juce::StringArray PresetManager::getAllUserPresetNames() { return presetNamesIn (userPresetDirectory); }

bool PresetManager::isFactoryPresetName (const juce::String& name)
{
    // The initialize name counts as a factory preset even when no file holds it.
    if (name == initializeName || isFactoryPresetFile (name))
        return true;
    for (const auto& category : categoriesIn (factoryPresetDirectory))
        if (presetFile (category, name).existsAsFile())
            return true;
    return false;
}

bool PresetManager::isUserPresetName (const juce::String& name)
{
    return isSafePresetName (name) && presetFile (userPresetDirectory, name).existsAsFile();
}

std::vector<PresetEntry> PresetManager::getAllPresets()
{
    std::vector<PresetEntry> entries { { initializeName, {}, true } };
    addPresetsOf (factoryPresetDirectory, true, entries);
    addPresetsOf (userPresetDirectory, false, entries);
    return entries;
}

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

    // copyState first brings the tree up to date with the parameters' latest values. An existing
    // user preset of the same name is overwritten.
    const auto xml = valueTreeState.copyState().createXml();
    if (xml == nullptr || ! xml->writeTo (presetFile (userPresetDirectory, name)))
        return false;

    currentPresetName = name;
    rememberPresetValues();
    return true;
}

bool PresetManager::loadPreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return false;

    const auto file = presetFileNamed (name);
    if (! file.existsAsFile())
        return false;

    const auto document = parseXmlFileSafely (file);
    if (document == nullptr)
        return false;

    // The document is checked before anything changes, so a failed load leaves the parameters, the
    // current name and the remembered values as they were.
    const auto state = restorableState (*document, valueTreeState);
    if (! state.isValid())
        return false;

    // This must come before rememberPresetValues, which reads the live parameters; in the other
    // order the previous sound would be recorded as the preset's.
    valueTreeState.replaceState (state);
    currentPresetName = name;
    rememberPresetValues();
    return true;
}

bool PresetManager::deletePreset (const juce::String& name)
{
    if (! isSafePresetName (name))
        return false;

    // Only presets directly in the user folder can be deleted, not those in categories or the
    // factory folder. The directory test is needed because deleteFile also removes an empty
    // directory.
    const auto file = presetFile (userPresetDirectory, name);
    if (file.isDirectory() || ! file.deleteFile())
        return false;

    currentPresetName = {};
    presetValues.clear();
    return true;
}

// Sets the name without touching the parameters, as restoring a saved state needs. The values come
// from the preset's file, so a project saved with edits on top of a preset still shows as
// modified. Without a readable file the map stays empty.
void PresetManager::setCurrentPresetName (const juce::String& name)
{
    currentPresetName = name;
    presetValues.clear();
    if (! isSafePresetName (name))
        return;

    if (const auto file = presetFileNamed (name); file.existsAsFile())
        if (const auto document = parseXmlFileSafely (file))
            rememberPresetValues (restorableState (*document, valueTreeState));
}

juce::String PresetManager::getCurrentPresetName() const { return currentPresetName; }

bool PresetManager::isModified() const
{
    for (const auto& [id, value] : presetValues)
        if (const auto* parameter = valueTreeState.getParameter (id))
            if (std::abs (parameter->getValue() - value) > 1.0e-5f)
                return true;
    return false;
}

void PresetManager::rememberPresetValues()
{
    presetValues.clear();
    // Parameters without an ID cannot be keyed, so the cast skips them.
    for (const auto* parameter : valueTreeState.processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && countsForModified (ranged->getParameterID()))
            presetValues[ranged->getParameterID()] = ranged->getValue();
}

// A preset's values as loading them would set the parameters; a parameter the
// preset does not name keeps its current value when loaded, so it is not compared.
void PresetManager::rememberPresetValues (const juce::ValueTree& state)
{
    presetValues.clear();
    // An invalid tree has no children, so a rejected preset leaves the map empty.
    for (const auto& child : state)
    {
        const auto id = child.getProperty ("id").toString();
        // IDs unknown to this plug-in are skipped. The file holds plain values while isModified
        // reads normalised ones, hence the conversion: on a linear range of 0 to 100, 50 is stored
        // as 0.5.
        if (const auto* parameter = valueTreeState.getParameter (id);
            parameter != nullptr && countsForModified (id) && child.hasProperty ("value"))
            presetValues[id] = parameter->convertTo0to1 ((float) child.getProperty ("value"));
    }
}
} // namespace orvex
