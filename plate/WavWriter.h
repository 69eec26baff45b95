#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::plate
{
// A RIFF/WAVE file of 24-bit integer PCM: "fmt " and "data" chunks only.
std::vector<std::uint8_t> wavBytes24 (const std::vector<std::int32_t>& interleaved, int channels, int sampleRate);

// Writes the bytes to a temporary file next to path and renames it into place.
bool writeFileAtomically (const std::string& path, const std::vector<std::uint8_t>& bytes);
} // namespace orvex::plate
