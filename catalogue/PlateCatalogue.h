#pragma once

#include <algorithm>
#include <array>
#include <cmath>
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

// The "Time" parameter's raw value is a position on the steps: 0 .. numTimes - 1, each whole
// number the step of that index (the values every earlier state and preset stored). Between
// two steps the decay time moves geometrically, by the same ratio for every equal move:
// seconds = t_i (t_i+1 / t_i)^f at position i + f. It is continuous and rises monotonically,
// and a move of the knob changes the time by the same proportion wherever it is within a
// segment, as the ear hears decay times. Positions beyond the ends extend the end segments.
// The lower step of the segment a position lies in (the end segments take those beyond).
inline int segmentAt (double position)
{
    return (int) std::clamp (std::floor (position), 0.0, numTimes - 2.0);
}

// The lower step of the segment a decay time lies in (the end segments take those beyond).
inline int segmentOf (double seconds)
{
    int i = 0;
    while (i < numTimes - 2 && seconds > decayTimes[(size_t) i + 1].seconds)
        ++i;
    return i;
}

inline double decaySeconds (double position)
{
    if (position == std::floor (position) && position >= 0.0 && position <= numTimes - 1)
        return decayTimes[(size_t) position].seconds;
    const int i = segmentAt (position);
    const double low = decayTimes[(size_t) i].seconds, high = decayTimes[(size_t) i + 1].seconds;
    return low * std::pow (high / low, position - i);
}

// The position whose decay time is `seconds` (the inverse of decaySeconds): a step's own
// time gives its whole number exactly.
inline double decayPosition (double seconds)
{
    for (int i = 0; i < numTimes; ++i)
        if (seconds == decayTimes[(size_t) i].seconds)
            return i;
    const int i = segmentOf (seconds);
    const double low = decayTimes[(size_t) i].seconds, high = decayTimes[(size_t) i + 1].seconds;
    return i + std::log (seconds / low) / std::log (high / low);
}

// Responses are kept, and made, at decay times in whole hundredths of a second.
inline constexpr int shortestCentiseconds = 100, longestCentiseconds = 800;
inline constexpr int numCentiseconds = longestCentiseconds - shortestCentiseconds + 1;

// The decay time a raw "Time" value plays, in hundredths of a second: the position held
// inside the steps (a value that is not a number plays the first step).
inline int decayCentiseconds (double position)
{
    if (! (position > 0.0))
        return shortestCentiseconds;
    const double seconds = decaySeconds (std::min (position, numTimes - 1.0));
    return std::clamp ((int) std::lround (seconds * 100.0), shortestCentiseconds, longestCentiseconds);
}

// A step's time in hundredths of a second.
inline int stepCentiseconds (int step) { return (int) std::lround (decayTimes[(size_t) step].seconds * 100.0); }

// The step whose time is `centiseconds`, or -1 between the steps.
inline int stepAt (int centiseconds)
{
    for (int i = 0; i < numTimes; ++i)
        if (stepCentiseconds (i) == centiseconds)
            return i;
    return -1;
}

// One response of the bank: a plate and a decay time in hundredths of a second. The steps'
// responses are their recordings; every other one is made by the plate model.
struct ResponseKey
{
    int plate = 0;
    int centiseconds = shortestCentiseconds;

    static ResponseKey ofStep (int plate, int time) { return { plate, stepCentiseconds (time) }; }
    double seconds() const { return centiseconds / 100.0; }
    int step() const { return stepAt (centiseconds); }
    bool operator== (const ResponseKey& other) const { return plate == other.plate && centiseconds == other.centiseconds; }
    bool operator!= (const ResponseKey& other) const { return ! (*this == other); }
};

inline constexpr int numResponses = numPlates * numCentiseconds;
inline constexpr int responseIndex (ResponseKey key) { return key.plate * numCentiseconds + key.centiseconds - shortestCentiseconds; }
inline ResponseKey responseAt (int index) { return { index / numCentiseconds, shortestCentiseconds + index % numCentiseconds }; }

// Frames of a response at the recording rate: a step's recording's own; between two steps,
// the line between their lengths (each recording lasts until its decay meets the noise
// floor, which moves in proportion to the decay time).
inline int responseFrames (ResponseKey key)
{
    const double seconds = key.seconds();
    const int i = segmentOf (seconds);
    const double low = decayTimes[(size_t) i].seconds, high = decayTimes[(size_t) i + 1].seconds;
    const double f = std::clamp ((seconds - low) / (high - low), 0.0, 1.0);
    const auto& frames = recordingFrames[key.plate];
    return (int) std::lround (frames[i] + f * (frames[i + 1] - frames[i]));
}
} // namespace orvex::catalogue
