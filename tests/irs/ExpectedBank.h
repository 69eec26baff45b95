/*
 * Gives the tests and tools one fixed table of the 35 recordings, against which built files and
 * embedded resources are looked up. Callers index it as plate * 7 + time, so moving a row changes
 * which plate and decay time it stands for. The same row leads to a file on disk through
 * builtIrPath and to embedded data through its resource name.
 */
#pragma once

#include <array>
#include <ostream>
#include <string>

// The bank's files as the product defines them: source file name, resource name and frame
// count, in bank order (plates Black, Drum, EMT, Open Large, Stretched - Black; times 1, 2,
// 2.5, 3, 4, 6, 8 seconds).
namespace irtest
{
struct ExpectedIr
{
    const char* fileName;
    // Key for BinaryData::getNamedResource: spaces and dots become underscores and the hyphen is
    // dropped, which leaves the double underscore in the Stretched names.
    const char* resourceName;
    // Frames per channel, running past the nominal time: 67701 frames at 48 kHz last about 1.41 s
    // in a 1 second file.
    int frames;
    // The decay time in the file's name, which measured decays are divided by; it is not the
    // file's duration.
    double nominalSeconds;
};

// The table is built on the first call and shared by every source file that includes this header,
// so the reference stays valid until the program exits.
inline const std::array<ExpectedIr, 35>& expectedBank()
{
    static const std::array<ExpectedIr, 35> bank { {
        { "Black 1 sec.wav", "Black_1_sec_wav", 67701, 1.0 },
        { "Black 2 sec.wav", "Black_2_sec_wav", 129335, 2.0 },
        { "Black 2.5 sec.wav", "Black_2_5_sec_wav", 165028, 2.5 },
        { "Black 3 sec.wav", "Black_3_sec_wav", 200721, 3.0 },
        { "Black 4 sec.wav", "Black_4_sec_wav", 259990, 4.0 },
        { "Black 6 sec.wav", "Black_6_sec_wav", 368164, 6.0 },
        { "Black 8 sec.wav", "Black_8_sec_wav", 413582, 8.0 },
        { "Drum 1 sec.wav", "Drum_1_sec_wav", 67467, 1.0 },
        { "Drum 2 sec.wav", "Drum_2_sec_wav", 128865, 2.0 },
        { "Drum 2.5 sec.wav", "Drum_2_5_sec_wav", 164558, 2.5 },
        { "Drum 3 sec.wav", "Drum_3_sec_wav", 200721, 3.0 },
        { "Drum 4 sec.wav", "Drum_4_sec_wav", 254838, 4.0 },
        { "Drum 6 sec.wav", "Drum_6_sec_wav", 368164, 6.0 },
        { "Drum 8 sec.wav", "Drum_8_sec_wav", 413009, 8.0 },
        { "EMT 1 sec.wav", "EMT_1_sec_wav", 67229, 1.0 },
        { "EMT 2 sec.wav", "EMT_2_sec_wav", 128753, 2.0 },
        { "EMT 2.5 sec.wav", "EMT_2_5_sec_wav", 164916, 2.5 },
        { "EMT 3 sec.wav", "EMT_3_sec_wav", 200374, 3.0 },
        { "EMT 4 sec.wav", "EMT_4_sec_wav", 256658, 4.0 },
        { "EMT 6 sec.wav", "EMT_6_sec_wav", 368695, 6.0 },
        { "EMT 8 sec.wav", "EMT_8_sec_wav", 413470, 8.0 },
        { "Open Large 1 sec.wav", "Open_Large_1_sec_wav", 67229, 1.0 },
        { "Open Large 2 sec.wav", "Open_Large_2_sec_wav", 128518, 2.0 },
        { "Open Large 2.5 sec.wav", "Open_Large_2_5_sec_wav", 165150, 2.5 },
        { "Open Large 3 sec.wav", "Open_Large_3_sec_wav", 200139, 3.0 },
        { "Open Large 4 sec.wav", "Open_Large_4_sec_wav", 256658, 4.0 },
        { "Open Large 6 sec.wav", "Open_Large_6_sec_wav", 369339, 6.0 },
        { "Open Large 8 sec.wav", "Open_Large_8_sec_wav", 413470, 8.0 },
        { "Stretched - Black 1 sec.wav", "Stretched__Black_1_sec_wav", 68145, 1.0 },
        { "Stretched - Black 2 sec.wav", "Stretched__Black_2_sec_wav", 148121, 2.0 },
        { "Stretched - Black 2.5 sec.wav", "Stretched__Black_2_5_sec_wav", 186162, 2.5 },
        { "Stretched - Black 3 sec.wav", "Stretched__Black_3_sec_wav", 206592, 3.0 },
        { "Stretched - Black 4 sec.wav", "Stretched__Black_4_sec_wav", 258058, 4.0 },
        { "Stretched - Black 6 sec.wav", "Stretched__Black_6_sec_wav", 368808, 6.0 },
        { "Stretched - Black 8 sec.wav", "Stretched__Black_8_sec_wav", 413582, 8.0 },
    } };
    return bank;
}

// GoogleTest finds this through the type's namespace and shows the file name in messages instead
// of raw bytes.
inline void PrintTo (const ExpectedIr& ir, std::ostream* os) { *os << ir.fileName; }

// ORVEX_IR_DIR must be defined as a string for every target that includes this header, even if it
// never calls this function.
inline std::string builtIrPath (const char* fileName) { return std::string (ORVEX_IR_DIR) + "/" + fileName; }
} // namespace irtest
