#include "presets/XmlText.h"

#include <algorithm>

namespace orvex
{
namespace
{
bool isHexDigit (char c) { return juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (c)) >= 0; }
bool isDecimalDigit (char c) { return c >= '0' && c <= '9'; }

// Every "&#" followed by digits (hexadecimal after an 'x') and then ';'.
bool characterReferencesAreClosed (const char* text, size_t size)
{
    for (size_t i = 0; i + 1 < size; ++i)
    {
        if (text[i] != '&' || text[i + 1] != '#')
            continue;

        auto at = i + 2;
        const auto hex = at < size && (text[at] == 'x' || text[at] == 'X');
        if (hex)
            ++at;
        const auto digitsStart = at;
        while (at < size && (hex ? isHexDigit (text[at]) : isDecimalDigit (text[at])))
            ++at;
        if (at == digitsStart || at >= size || text[at] != ';')
            return false;
        i = at;
    }
    return true;
}

// True when "<?" appears anywhere but in a declaration at the very start (after whitespace).
// JUCE's parser loops for ever on a processing instruction followed by text inside an element:
// it skips the instruction as white space, sees text, rolls back to before the instruction and
// stops the text at its '<', again and again. Our documents never hold one.
bool hasProcessingInstructionAfterStart (const char* text, size_t size)
{
    size_t start = 0;
    while (start < size && juce::CharacterFunctions::isWhitespace (text[start]))
        ++start;
    if (start + 1 < size && text[start] == '<' && text[start + 1] == '?')
        start += 2;
    for (size_t i = start; i + 1 < size; ++i)
        if (text[i] == '<' && text[i + 1] == '?')
            return true;
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlSafely (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes > maxXmlBytes)
        return nullptr;

    const auto* text = static_cast<const char*> (data);
    const auto size = static_cast<size_t> (std::find (text, text + numBytes, '\0') - text);
    if (size == 0 || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (size))
        || std::count (text, text + size, '<') > maxXmlTags || ! characterReferencesAreClosed (text, size)
        || hasProcessingInstructionAfterStart (text, size))
        return nullptr;

    // Parsing from text, not from a file, keeps the parser from opening files
    // named in a document type declaration.
    return juce::XmlDocument (juce::String::fromUTF8 (text, static_cast<int> (size))).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file)
{
    if (file.getSize() > static_cast<juce::int64> (maxXmlBytes))
        return nullptr;

    juce::MemoryBlock content;
    if (! file.loadFileAsData (content))
        return nullptr;
    return parseXmlSafely (content.getData(), content.getSize());
}
} // namespace orvex
