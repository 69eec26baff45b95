// The render loop against small stand-in processors whose output is known exactly.

#include "Renderer.h"
#include "TestAudio.h"
#include "tests/support/StubProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Drives Renderer::render with processors simple enough for the right output to be worked out
// exactly. A test gives StandIn a per-sample function, and render() passes the input through a
// memory reader, writes a 32-bit WAV into memory and reads it back for comparison. The functions
// receive a sample count that starts at prepareToPlay, so delays and late starts can be placed to
// the sample. The low rate keeps long tails down to few samples.
constexpr double rate = 8000.0;

// A stereo processor whose block processing is given by the test.
class StandIn : public StubProcessor
{
public:
    explicit StandIn (int latencyToReport = 0)
        : StubProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          latency (latencyToReport)
    {
    }

    // Per sample: channel, samples processed since prepare, input sample -> output sample.
    std::function<float (int, juce::int64, float)> perSample = [] (int, juce::int64, float x) { return x; };
    double preparedRate = 0.0;
    int preparedBlockSize = 0;
    bool released = false;

    // Restarts the sample count and reports the latency, so a renderer can rely on the latency
    // only after preparing.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override
    {
        preparedRate = sampleRate;
        preparedBlockSize = maximumBlockSize;
        processed = 0;
        setLatencySamples (latency);
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // The count moves once per sample frame, not per channel, and runs on across blocks, so
        // both channels see the same position and block borders do not show.
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++processed)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, perSample (c, processed, buffer.getSample (c, i)));
    }
    using juce::AudioProcessor::processBlock;

    void releaseResources() override { released = true; }
    const juce::String getName() const override { return "stand-in"; }

private:
    const int latency;
    juce::int64 processed = 0;
};

// A delay line of `length` samples per channel, as a per-sample function.
std::function<float (int, juce::int64, float)> delayBy (int length)
{
    // Held by a shared pointer because std::function may be copied; all copies then work on the
    // same delay line.
    auto lines = std::make_shared<std::vector<std::vector<float>>> (2, std::vector<float> (static_cast<size_t> (length)));
    return [lines, length] (int channel, juce::int64 n, float x) {
        // The slot holds what was stored `length` samples ago, and it is read before being
        // overwritten. With a length of 700, sample 700 returns sample 0, and the first 700
        // outputs are zero. `length` must be above zero for the remainder to be defined.
        auto& slot = (*lines)[static_cast<size_t> (channel)][static_cast<size_t> (n % length)];
        const auto y = slot;
        slot = x;
        return y;
    };
}

struct Rendered
{
    juce::AudioBuffer<float> audio;
    Renderer::Report report;
};

Rendered render (StandIn& processor, const juce::AudioBuffer<float>& input, Renderer::Options options = {})
{
    auto reader = TestAudio::memoryReader (input, rate);
    juce::MemoryBlock data;
    Rendered result;
    {
        // The inner scope destroys the writer before the data is read: only then are the WAV
        // header and the memory block complete.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (data, false), rate, 2, 32, {}, 0));
        const auto status = Renderer::render (processor, *reader, *writer, options, {}, result.report);
        EXPECT_TRUE (status.wasOk()) << status.getErrorMessage();
    }
    juce::WavAudioFormat wav;
    // The stream reads `data` in place without a copy, so the block has to outlive this reader.
    std::unique_ptr<juce::AudioFormatReader> back (wav.createReaderFor (new juce::MemoryInputStream (data, false), true));
    result.audio.setSize (2, static_cast<int> (back->lengthInSamples));
    back->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    // Sits in the helper so that each test also checks the reported length against the file.
    EXPECT_EQ (result.report.outputLength, back->lengthInSamples);
    return result;
}
} // namespace

TEST (Renderer, RemovesTheReportedLatencyAndKeepsTheInputLength)
{
    // A latency longer than a block and not a multiple of it.
    StandIn processor (700);
    processor.perSample = delayBy (700);
    const auto input = TestAudio::noise (2, 5000, 0.5f, 1);

    const auto out = render (processor, input);

    EXPECT_EQ (processor.preparedRate, rate);
    EXPECT_EQ (processor.preparedBlockSize, 512);
    EXPECT_TRUE (processor.released);
    // Exact equality is possible because the delay only moves samples and the 32-bit file keeps
    // them unchanged.
    EXPECT_EQ (TestAudio::maxDifference (out.audio, input), 0.0f);
    EXPECT_FLOAT_EQ (out.report.peak, input.getMagnitude (0, input.getNumSamples()));
}

TEST (Renderer, GivenLengthTruncatesOrPadsWithTheProcessorsOutput)
{
    const auto input = TestAudio::noise (2, 5000, 0.5f, 2);
    // One length is below the input's 5000 samples and one above. For 9000, the last 4000 come
    // from the processor, here zeros from the emptied delay line.
    for (const int length : { 3000, 9000 })
    {
        StandIn processor (300);
        processor.perSample = delayBy (300);
        Renderer::Options options;
        options.length = length;

        const auto out = render (processor, input, options);

        ASSERT_EQ (out.audio.getNumSamples(), length);
        juce::AudioBuffer<float> expected (2, length);
        expected.clear();
        for (int c = 0; c < 2; ++c)
            expected.copyFrom (c, 0, input, c, 0, juce::jmin (length, input.getNumSamples()));
        EXPECT_EQ (TestAudio::maxDifference (out.audio, expected), 0.0f) << "length " << length;
    }
}

TEST (Renderer, TailRunsThroughQuietGapsAndEndsAtTheLastSampleAboveMinus90dB)
{
    // Echoes every 0.75 s (a gap shorter than the quiet time), each half as loud:
    // 0.5^14 = -84 dBFS is the last one above -90 dBFS.
    constexpr int gap = 6000;
    StandIn processor;
    auto history = std::make_shared<std::vector<float>> (2 * gap);
    processor.perSample = [history] (int channel, juce::int64 n, float x) {
        // One array serves both channels, 6000 slots each. Feeding half the old value back makes
        // an impulse return every 6000 samples at half the level.
        auto& slot = (*history)[static_cast<size_t> (channel * gap + n % gap)];
        slot = x + 0.5f * slot;
        return slot;
    };
    juce::AudioBuffer<float> input (2, 100);
    input.clear();
    input.setSample (0, 0, 1.0f);
    input.setSample (1, 0, 1.0f);

    const auto out = render (processor, input);

    // The last echo kept is at sample 14 * 6000 = 84000, which makes 84001 samples. The next one,
    // 0.5^15, is at -90.3 dBFS and is dropped along with the gap before it.
    ASSERT_EQ (out.audio.getNumSamples(), 14 * gap + 1);
    EXPECT_FLOAT_EQ (out.audio.getSample (0, 14 * gap), std::pow (0.5f, 14.0f));
    EXPECT_FALSE (out.report.tailCut);
}

TEST (Renderer, ProcessorSettlesBeforeTheInputStarts)
{
    // Silent for a while after preparing, as when a response loads in the background
    // (longer than 5 s at this low rate).
    StandIn processor;
    // 110000 samples are 13.75 s at 8 kHz. Input sent before then would come out as silence and
    // fail the comparison.
    processor.perSample = [] (int, juce::int64 n, float x) { return n < 110000 ? 0.0f : x; };
    const auto input = TestAudio::noise (2, 3000, 0.5f, 3);

    EXPECT_EQ (TestAudio::maxDifference (render (processor, input).audio, input), 0.0f);
}

TEST (Renderer, MonoInputFeedsBothChannels)
{
    StandIn processor;
    const auto mono = TestAudio::noise (1, 3000, 0.5f, 4);
    juce::AudioBuffer<float> expected (2, 3000);
    expected.copyFrom (0, 0, mono, 0, 0, 3000);
    expected.copyFrom (1, 0, mono, 0, 0, 3000);

    EXPECT_EQ (TestAudio::maxDifference (render (processor, mono).audio, expected), 0.0f);
}

TEST (Renderer, NonFiniteOutputIsWrittenAsZero)
{
    // Marker input values make the stand-in misbehave at known places.
    StandIn processor;
    // The markers are exact binary fractions, so they reach this function unchanged and can be
    // compared with ==.
    processor.perSample = [] (int, juce::int64, float x) {
        if (x == 0.25f)
            return std::numeric_limits<float>::quiet_NaN();
        if (x == 0.125f)
            return std::numeric_limits<float>::infinity();
        return x;
    };
    juce::AudioBuffer<float> input (2, 100);
    input.clear();
    input.setSample (0, 10, 0.25f);
    input.setSample (1, 20, 0.125f);
    input.setSample (0, 30, 0.5f);

    const auto out = render (processor, input);

    // Counted per channel sample: one NaN on the left and one infinity on the right.
    EXPECT_EQ (out.report.nonFiniteSamples, 2);
    EXPECT_EQ (out.audio.getSample (0, 10), 0.0f);
    EXPECT_EQ (out.audio.getSample (1, 20), 0.0f);
    EXPECT_EQ (out.audio.getSample (0, 30), 0.5f);
    // Nothing is audible after sample 30, yet the output is not trimmed below the input's length.
    EXPECT_EQ (out.audio.getNumSamples(), 100);
}

TEST (Renderer, EndlessTailIsCutAtTheLimit)
{
    StandIn processor;
    // The constant offset of 0.01 is -40 dBFS, so the output never falls below the -90 dBFS at
    // which a tail ends.
    processor.perSample = [] (int, juce::int64, float x) { return x + 0.01f; };
    Renderer::Options options;
    options.maxTailSeconds = 0.5;

    const auto out = render (processor, TestAudio::noise (2, 1000, 0.5f, 6), options);

    // The limit counts from the end of the input: 0.5 s at 8 kHz adds 4000 samples to its 1000.
    EXPECT_EQ (out.audio.getNumSamples(), 1000 + 4000);
    EXPECT_TRUE (out.report.tailCut);
}
