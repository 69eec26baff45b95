/*
 * Builds a 24-bit WAV image in memory and, separately, puts a byte image on disk under its final
 * name only after it has been written in full. The header is appended field by field, so the order
 * of the calls is the file layout.
 */
#include "WavWriter.h"

#include <cstdio>
#include <filesystem>

namespace orvex::plate
{
namespace
{
// Low byte first, as RIFF requires: value 0x1234 with 2 bytes appends 0x34, then 0x12.
void put (std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back (std::uint8_t ((value >> (8 * i)) & 0xff));
}

void putTag (std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back (std::uint8_t (tag[i]));
}
} // namespace

std::vector<std::uint8_t> wavBytes24 (const std::vector<std::int32_t>& interleaved, int channels, int sampleRate)
{
    const std::uint32_t dataBytes = std::uint32_t (interleaved.size() * 3);
    const std::uint32_t blockAlign = std::uint32_t (channels * 3);

    std::vector<std::uint8_t> out;
    out.reserve (44 + dataBytes + 1);
    putTag (out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes but counts the pad: one mono sample gives 36
    // + 3 + 1 = 40 in a 48-byte file.
    put (out, 36 + dataBytes + (dataBytes & 1), 4);
    putTag (out, "WAVE");
    putTag (out, "fmt ");
    put (out, 16, 4);
    put (out, 1, 2); // integer PCM
    put (out, std::uint32_t (channels), 2);
    put (out, std::uint32_t (sampleRate), 4);
    put (out, std::uint32_t (sampleRate) * blockAlign, 4);
    put (out, blockAlign, 2);
    put (out, 24, 2);
    putTag (out, "data");
    put (out, dataBytes, 4);
    // Only the low three bytes are kept, so samples must already fit in 24 bits; -1 becomes ff ff
    // ff.
    for (std::int32_t sample : interleaved)
        put (out, std::uint32_t (sample), 3);
    if (dataBytes & 1)
        out.push_back (0);
    return out;
}

bool writeFileAtomically (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen (temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered data, so a write error may surface only here.
    const bool closed = std::fclose (file) == 0;
    if (! written || ! closed)
    {
        std::remove (temporary.c_str());
        return false;
    }
    // std::rename will not replace an existing file on Windows; the filesystem one does everywhere.
    std::error_code error;
    std::filesystem::rename (temporary, path, error);
    return ! error;
}
} // namespace orvex::plate
