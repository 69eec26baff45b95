#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvex
{
// Parses an XML document from bytes that may be damaged or hostile (a saved
// state from a project file, a preset file). Returns nullptr, as for text that
// is not well-formed XML, when the bytes also hold anything the framework's
// parser is not safe with:
// - more than maxXmlBytes bytes;
// - bytes that are not UTF-8 (the parser can step past the end of the text);
// - more than maxXmlTags '<' characters (the parser recurses once per nesting
//   level without limit and can run out of stack);
// - a numeric character reference ("&#...") not closed by ';' (the parser reads
//   past the end of the text).
// Reading stops at the first zero byte. External entities are never loaded.
std::unique_ptr<juce::XmlElement> parseXmlSafely (const void* data, size_t numBytes);

// The same for the content of a file.
std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file);

inline constexpr size_t maxXmlBytes = 1 << 20;
inline constexpr int maxXmlTags = 256;
} // namespace orvex
