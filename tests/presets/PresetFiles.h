#pragma once

#include "ParameterHost.h"

#include <fstream>
#include <string>

// Writes a preset file holding the given values (the rest at their defaults),
// in the form the preset manager itself writes.
inline void writePreset (const juce::File& file, const ParameterValues& values)
{
    ParameterHost host;
    setValues (host.parameters, values);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (host.parameters.copyState().createXml()->writeTo (file));
}

// Joined as text: getChildFile would read a leading '~' as a home folder.
inline juce::File presetIn (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name + ".preset");
}

// Writes bytes as they are, quickly: the framework's file replacement syncs to
// disk (and deletes the file for empty content), and truncating a file makes
// some file systems flush it on close, so the old file is removed first.
inline void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.deleteFile();
    std::ofstream (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc) << bytes;
}
