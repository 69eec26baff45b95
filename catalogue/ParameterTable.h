#pragma once

#include "catalogue/PlateCatalogue.h"

#include <array>
#include <cstddef>

// Every host-automatable parameter, declared once: identifier (also the name hosts
// show), range, default, unit and how its value reads. The layout the host sees, the
// engine's settings, the editor, the renderer and the LV2 description all read this
// table; identifiers, ranges and defaults are those of every saved state and preset.
namespace orvex
{
// The parameters in the order the host lists them.
enum class Parameter
{
    bypass,
    inputGain,
    outputGain,
    time,
    mix,
    plate,
    width,
    preDelay,
    lowpass,
    highpass,
    modulate,
    drive,
};

inline constexpr std::size_t numParameters = 12;

// How a value is kept and shown.
enum class ParameterKind
{
    toggle,     // off 0, on 1
    continuous, // any value of the range
    steps,      // whole numbers of the range, each naming an entry of the plate catalogue
    marked,     // any value of the range, its whole numbers marked steps naming catalogue entries
};

struct ParameterSpec
{
    Parameter parameter;
    const char* id;        // also the name hosts show; stored in states and presets
    const char* shortName; // the README's and the panel's word, where it is shorter
    ParameterKind kind;
    float start, end;
    float skew;            // of the host's 0..1 travel: 1 linear, below 1 more travel for low values
    float defaultValue;
    const char* unit;      // of the value as shown ("" where none)
};

// Places 1000 Hz at the middle of the filter controls' travel.
inline constexpr float filterSkew = 0.229905f;

// The selectors' last steps: one step for each entry of the catalogue (Time moves on
// between its steps, see catalogue::decaySeconds).
inline constexpr float lastTimeStep = (float) (catalogue::numTimes - 1);
inline constexpr float lastPlateStep = (float) (catalogue::numPlates - 1);

inline constexpr std::array<ParameterSpec, numParameters> parameterTable { {
    { Parameter::bypass, "Bypass", "Bypass", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, "" },
    { Parameter::inputGain, "Input Gain", "Input", ParameterKind::continuous, -18.0f, 18.0f, 1.0f, 0.0f, "dB" },
    { Parameter::outputGain, "Output Gain", "Output", ParameterKind::continuous, -18.0f, 18.0f, 1.0f, 0.0f, "dB" },
    { Parameter::time, "Time", "Time", ParameterKind::marked, 0.0f, lastTimeStep, 1.0f, 2.0f, "s" },
    { Parameter::mix, "Mix", "Mix", ParameterKind::continuous, 0.0f, 1.0f, 1.0f, 0.3f, "%" },
    { Parameter::plate, "Plate", "Plate", ParameterKind::steps, 0.0f, lastPlateStep, 1.0f, 2.0f, "" },
    { Parameter::width, "Width", "Width", ParameterKind::continuous, 0.0f, 2.0f, 1.0f, 1.0f, "%" },
    { Parameter::preDelay, "Pre Delay", "Pre Delay", ParameterKind::continuous, 0.0f, 500.0f, 0.2f, 2.8f, "ms" },
    { Parameter::lowpass, "Lowpass", "Lowpass", ParameterKind::continuous, 20.0f, 20000.0f, filterSkew, 20000.0f, "Hz" },
    { Parameter::highpass, "Highpass", "Highpass", ParameterKind::continuous, 20.0f, 20000.0f, filterSkew, 20.0f, "Hz" },
    { Parameter::modulate, "Modulate", "Modulate", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, "" },
    { Parameter::drive, "Drive", "Drive", ParameterKind::continuous, 1.0f, 50.0f, 1.0f, 1.0f, "%" },
} };

constexpr bool tableInHostOrder()
{
    for (std::size_t i = 0; i < numParameters; ++i)
        if ((std::size_t) parameterTable[i].parameter != i)
            return false;
    return true;
}
static_assert (tableInHostOrder(), "each row sits at its parameter's index");

constexpr const ParameterSpec& spec (Parameter p) { return parameterTable[(std::size_t) p]; }
constexpr const char* idOf (Parameter p) { return spec (p).id; }

// The drive's range, 1 to 50: 49 units that read as 0 to 100 % on the panel and in texts.
inline constexpr float driveSpan = spec (Parameter::drive).end - spec (Parameter::drive).start;

// Plain values of all parameters, indexed by Parameter: what the engine reads per block.
struct ParameterValues
{
    std::array<float, numParameters> values {};

    float operator[] (Parameter p) const noexcept { return values[(std::size_t) p]; }
    float& operator[] (Parameter p) noexcept { return values[(std::size_t) p]; }

    static ParameterValues defaults() noexcept
    {
        ParameterValues v;
        for (const auto& s : parameterTable)
            v[s.parameter] = s.defaultValue;
        return v;
    }
};
} // namespace orvex

// The identifiers by name, for code that names one parameter.
namespace ParameterIds
{
inline constexpr const char* bypass = orvex::idOf (orvex::Parameter::bypass);
inline constexpr const char* inputGain = orvex::idOf (orvex::Parameter::inputGain);
inline constexpr const char* outputGain = orvex::idOf (orvex::Parameter::outputGain);
inline constexpr const char* time = orvex::idOf (orvex::Parameter::time);
inline constexpr const char* mix = orvex::idOf (orvex::Parameter::mix);
inline constexpr const char* plate = orvex::idOf (orvex::Parameter::plate);
inline constexpr const char* width = orvex::idOf (orvex::Parameter::width);
inline constexpr const char* preDelay = orvex::idOf (orvex::Parameter::preDelay);
inline constexpr const char* lowpass = orvex::idOf (orvex::Parameter::lowpass);
inline constexpr const char* highpass = orvex::idOf (orvex::Parameter::highpass);
inline constexpr const char* modulate = orvex::idOf (orvex::Parameter::modulate);
inline constexpr const char* drive = orvex::idOf (orvex::Parameter::drive);
} // namespace ParameterIds
