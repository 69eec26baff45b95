#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Opens `file`, a name not yet taken, for writing, such that the file can be deleted
// while the stream still writes to it (OutputFile's clean-up on an interruption does that
// from another thread). Linux allows it for every open file, and JUCE's FileOutputStream
// serves; on Windows the file is opened with FILE_SHARE_DELETE, which JUCE's stream leaves
// out, and a deleted file disappears when its last handle closes.
juce::Result openDeletableFileStream (const juce::File& file, std::unique_ptr<juce::OutputStream>& result);
