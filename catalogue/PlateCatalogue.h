#pragma once

#include <array>
#include <string>

// The plates and decay times of the bank, in bank order: the generator renders
// one recording per pair, the plug-in embeds and decodes them in this order,
// and the "Plate" and "Time" parameters count their steps through these lists.
// Plain C++ with no framework, so that every tool can read it.
namespace orvex::catalogue
{
inline constexpr std::array<const char*, 5> plateNames { "Black", "Drum", "EMT", "Open Large", "Stretched - Black" };

struct DecayTime
{
    double seconds;    // nominal mid-band decay time
    const char* label; // as written in file names and on the panel, without the unit
};

inline constexpr std::array<DecayTime, 7> decayTimes { {
    { 1.0, "1" }, { 2.0, "2" }, { 2.5, "2.5" }, { 3.0, "3" }, { 4.0, "4" }, { 6.0, "6" }, { 8.0, "8" } } };

inline constexpr int numPlates = (int) plateNames.size();
inline constexpr int numTimes = (int) decayTimes.size();
inline constexpr int numRecordings = numPlates * numTimes;

// The recordings' rate: the rate the bank's responses are made at.
inline constexpr double recordingRate = 48000.0;

// Frames of each rendered recording at the recording rate ([plate][time]): the
// response until it has decayed into the noise floor, measured on the generator's output.
inline constexpr int recordingFrames[numPlates][numTimes] {
    { 67701, 129335, 165028, 200721, 259990, 368164, 413582 },
    { 67467, 128865, 164558, 200721, 254838, 368164, 413009 },
    { 67229, 128753, 164916, 200374, 256658, 368695, 413470 },
    { 67229, 128518, 165150, 200139, 256658, 369339, 413470 },
    { 68145, 148121, 186162, 206592, 258058, 368808, 413582 },
};

// The recording's file name, as the generator writes it and the resources carry it:
// "Stretched - Black 2.5 sec.wav".
inline std::string recordingFileName (int plate, int time)
{
    return std::string (plateNames[(size_t) plate]) + " " + decayTimes[(size_t) time].label + " sec.wav";
}

// Bank order: plates in order, times in order within a plate.
inline constexpr int recordingIndex (int plate, int time) { return plate * numTimes + time; }
} // namespace orvex::catalogue
