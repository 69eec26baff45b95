#pragma once

#include <cctype>
#include <string>

namespace orvex::binarydata
{
// The identifier of a resource: spaces and dots become underscores, every other character
// that cannot appear in an identifier is dropped (so hyphens vanish), and a leading digit gets
// an underscore in front. "Stretched - Black 2.5 sec.wav" -> Stretched__Black_2_5_sec_wav.
inline std::string resourceName (const std::string& fileName)
{
    std::string name;
    for (char c : fileName)
    {
        if (c == ' ' || c == '.')
            name += '_';
        else if (std::isalnum ((unsigned char) c) || c == '_')
            name += c;
    }
    if (name.empty() || std::isdigit ((unsigned char) name[0]))
        name.insert (name.begin(), '_');
    return name;
}

// The hash the lookup switches on: hash = hash * 31 + byte, bytes as signed characters.
inline unsigned int nameHash (const char* name)
{
    unsigned int hash = 0;
    if (name != nullptr)
        while (*name != 0)
            hash = 31 * hash + (unsigned int) (signed char) *name++;
    return hash;
}
} // namespace orvex::binarydata
