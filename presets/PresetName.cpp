/*
 * Accepts or rejects a text as a file name stem, stopping at the first character that rules it
 * out.
 */
#include "presets/PresetName.h"

namespace orvex
{
bool isSafePresetName (const juce::String& name)
{
    if (name.trim().isEmpty() || name.startsWithChar ('.'))
        return false;

    for (auto text = name.getCharPointer(); ! text.isEmpty();)
    {
        const auto c = text.getAndAdvance();
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}
} // namespace orvex
