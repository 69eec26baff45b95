// Fixed renders whose every output bit is pinned: a guard for changes that must not change the
// sound (restructuring, renames, speed work). Each render's pin (tests/engine/pins) holds its
// hash and a fingerprint that says how far a changed render is off; a change that alters the
// sound on purpose rewrites the pins (ORVEX_PIN_RENDERS=1, see tests/support/PinnedRender.h) in
// the same commit and says why.
#include "tests/support/PinnedRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
struct Setting
{
    const char* id;
    float value; // plain value
};

struct Change
{
    double atSeconds;
    std::vector<Setting> settings;
};

struct ReferenceRender
{
    const char* name;
    double sampleRate;
    int blockSize;
    std::vector<Setting> initial;
    std::vector<Change> changes;
};

void set (juce::AudioProcessor& p, const Setting& s)
{
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId->paramID == s.id)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (s.value));
            return;
        }
    FAIL() << "no parameter " << s.id;
}

// Two seconds and a half: a burst of noise, a decaying sine chord, then silence for the tail.
// The hash takes left then right of each block. Rendered offline, as the renderer does: a
// Plate or Time change switches on the block it lands in, whatever the loader's timing.
pinned::Pin render (const ReferenceRender& r)
{
    std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
    p->setNonRealtime (true);
    for (const auto& s : r.initial)
        set (*p, s);
    p->prepareToPlay (r.sampleRate, r.blockSize);

    const int length = (int) (2.5 * r.sampleRate);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (2, r.blockSize);
    juce::MidiBuffer midi;
    pinned::Hash hash;
    std::vector<float> outputLeft, outputRight;
    size_t nextChange = 0;
    for (int start = 0; start < length; start += r.blockSize)
    {
        const double now = start / r.sampleRate;
        while (nextChange < r.changes.size() && r.changes[nextChange].atSeconds <= now)
            for (const auto& s : r.changes[nextChange++].settings)
                set (*p, s);

        const int n = std::min (r.blockSize, length - start);
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            const double t = (start + i) / r.sampleRate;
            float left = 0.0f, right = 0.0f;
            if (t < 0.05)
            {
                left = noise (rng);
                right = noise (rng);
            }
            else if (t < 1.2)
            {
                const double envelope = std::exp (-3.0 * (t - 0.05));
                left = (float) (0.3 * envelope * std::sin (2.0 * M_PI * 220.0 * t));
                right = (float) (0.3 * envelope * std::sin (2.0 * M_PI * 330.0 * t + 0.5));
            }
            buffer.setSample (0, i, left);
            buffer.setSample (1, i, right);
        }
        p->processBlock (buffer, midi);
        hash.add (buffer.getReadPointer (0), (size_t) n);
        hash.add (buffer.getReadPointer (1), (size_t) n);
        outputLeft.insert (outputLeft.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        outputRight.insert (outputRight.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
    }
    return { hash.value, pinned::fingerprintOf (outputLeft, outputRight, r.sampleRate) };
}

const std::vector<ReferenceRender>& references()
{
    static const std::vector<ReferenceRender> list {
        { "Defaults44k", 44100.0, 512, {}, {} },
        { "VocalLike48kWithPlateAndTimeChange", 48000.0, 480,
          { { "Mix", 0.45f }, { "Pre Delay", 35.0f }, { "Lowpass", 9000.0f }, { "Highpass", 180.0f },
            { "Width", 1.4f }, { "Drive", 12.0f }, { "Plate", 0.0f }, { "Time", 4.0f } },
          { { 0.6, { { "Plate", 3.0f }, { "Time", 1.0f } } }, { 1.9, { { "Bypass", 1.0f } } } } },
        { "WetModulated96k", 96000.0, 333,
          { { "Mix", 1.0f }, { "Modulate", 1.0f }, { "Plate", 4.0f }, { "Time", 6.0f }, { "Input Gain", 4.0f },
            { "Output Gain", -3.0f } },
          { { 1.0, { { "Plate", 1.0f } } } } },
        { "DrivenDark22k", 22050.0, 64,
          { { "Mix", 0.7f }, { "Drive", 40.0f }, { "Lowpass", 2500.0f }, { "Modulate", 0.0f }, { "Time", 0.0f } },
          { { 0.3, { { "Width", 0.0f }, { "Time", 6.0f } } } } },
    };
    return list;
}

void PrintTo (const ReferenceRender& r, std::ostream* os) { *os << r.name; }

class ReferenceRenders : public testing::TestWithParam<ReferenceRender>
{
};

TEST_P (ReferenceRenders, AreBitIdentical)
{
    const auto& r = GetParam();
    const auto rendered = render (r);
    const auto verdict = pinned::check (std::string (ORVEX_PIN_DIR "/") + r.name + ".pin", r.name, rendered.hash, rendered.fingerprint);
    EXPECT_TRUE (verdict.empty()) << verdict;
}

INSTANTIATE_TEST_SUITE_P (Fixed, ReferenceRenders, testing::ValuesIn (references()),
                          [] (const testing::TestParamInfo<ReferenceRender>& info) { return std::string (info.param.name); });
} // namespace
