#pragma once

#include "plugin/OrvexPlateProcessor.h"

#include <cmath>
#include <cstdlib>
#include <memory>

// One processor for a whole fuzzing run, made after JUCE's message machinery is up. Both stay
// alive until the process ends: torn down by static destructors they would outlive JUCE's own
// shutdown list.
namespace FuzzSupport
{
inline OrvexPlateProcessor& processor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new OrvexPlateProcessor();
    juce::ignoreUnused (juce);
    return *instance;
}

// Every parameter must hold a value inside its range, whatever was restored.
inline void checkParameters (OrvexPlateProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            std::abort();
    }
}
} // namespace FuzzSupport
