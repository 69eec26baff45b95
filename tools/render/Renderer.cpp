/*
 * Pushes a file through a processor in blocks and writes the result with latency removed and the
 * tail trimmed. render() settles the processor on silence, then feeds it the input followed by
 * more silence until the Sink has finished. Each processed block passes through Sink::take(),
 * which writes it, holds it back or cuts it, and counts into the caller's Report. The Sink tracks
 * its own file position, so blocks must arrive in order and without gaps.
 */
#include "Renderer.h"

#include <cmath>

namespace
{
// Decides which processed samples reach the file. Samples inside the input's span
// (or the given length) are always written; after it, quiet samples are held back
// until a louder one shows they belong to the tail, and are dropped at the end.
class Sink
{
public:
    // The hold buffer has room for the quiet period plus one block: 48000 + 512 samples at 48 kHz
    // with the defaults. That suffices only if the caller checks finished() before each take() and
    // passes at most blockSize samples.
    Sink (juce::AudioFormatWriter& writerToUse, const Renderer::Options& options, double sampleRate,
          juce::int64 inputLength, Renderer::Report& reportToFill)
        : writer (writerToUse),
          report (reportToFill),
          threshold (options.tailThreshold),
          fixedLength (options.length.has_value()),
          mustWrite (options.length.value_or (inputLength)),
          quietLength (static_cast<juce::int64> (std::ceil (options.quietSeconds * sampleRate))),
          lastIndex (fixedLength ? mustWrite : inputLength + static_cast<juce::int64> (options.maxTailSeconds * sampleRate)),
          held (static_cast<int> (writerToUse.getNumChannels()),
                static_cast<int> (fixedLength ? 0 : quietLength) + options.blockSize)
    {
    }

    // Takes the processed block for file positions [position, position + numSamples).
    juce::Result take (juce::AudioBuffer<float>& block, int start, int numSamples)
    {
        // Nothing is left to take past the end, or when the whole block was latency; the position
        // then stays put.
        numSamples = static_cast<int> (juce::jmin<juce::int64> (numSamples, lastIndex - position));
        if (numSamples <= 0)
            return juce::Result::ok();

        // Must come before the loudness test, where a NaN would compare as quiet, and after the
        // clamp, so that samples beyond the end are not counted.
        sanitise (block, start, numSamples);

        if (fixedLength)
        {
            position += numSamples;
            return write (block, start, numSamples);
        }

        // Everything up to the last sample that must be kept is written, held samples first.
        int keep = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, mustWrite - position));
        for (int i = numSamples; i > keep; --i)
            if (isLoud (block, start + i - 1))
            {
                keep = i;
                break;
            }

        // Held samples are earlier in time than this block, so they must be written first. When
        // keep is 0 the whole block is quiet and just joins them.
        if (keep > 0)
        {
            if (const auto result = write (held, 0, heldSamples); result.failed())
                return result;
            heldSamples = 0;
            if (const auto result = write (block, start, keep); result.failed())
                return result;
        }

        for (int c = 0; c < held.getNumChannels(); ++c)
            held.copyFrom (c, heldSamples, block, juce::jmin (c, block.getNumChannels() - 1), start + keep,
                           numSamples - keep);
        heldSamples += numSamples - keep;
        position += numSamples;

        if (position >= lastIndex)
        {
            // The tail is still going: keep all of it up to the cut.
            report.tailCut = true;
            const auto result = write (held, 0, heldSamples);
            heldSamples = 0;
            return result;
        }
        return juce::Result::ok();
    }

    // Without a fixed length, the input's span must be over and a full quiet period held. Those
    // held samples are then never written, which is how the trailing silence is dropped.
    bool finished() const noexcept
    {
        if (position >= lastIndex)
            return true;
        return ! fixedLength && position >= mustWrite && heldSamples >= quietLength;
    }

    // Held samples may still be dropped, so they do not count; the value stands still through a
    // quiet stretch and jumps when a loud sample releases it.
    juce::int64 decided() const noexcept { return position - heldSamples; }

private:
    void sanitise (juce::AudioBuffer<float>& block, int start, int numSamples)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            auto* samples = block.getWritePointer (c, start);
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (samples[i]))
                {
                    samples[i] = 0.0f;
                    ++report.nonFiniteSamples;
                }
        }
    }

    bool isLoud (const juce::AudioBuffer<float>& block, int index) const
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            if (std::abs (block.getSample (c, index)) > threshold)
                return true;
        return false;
    }

    juce::Result write (const juce::AudioBuffer<float>& source, int start, int numSamples)
    {
        if (numSamples <= 0)
            return juce::Result::ok();

        const auto channels = static_cast<int> (writer.getNumChannels());
        const float* pointers[8] = {};
        for (int c = 0; c < channels && c < 8; ++c)
        {
            // A writer with more channels than the source gets the last source channel repeated.
            pointers[c] = source.getReadPointer (juce::jmin (c, source.getNumChannels() - 1), start);
            // The negated minimum catches negative peaks: samples from -0.8 to 0.5 give 0.8. Only
            // samples handed to the writer count, not dropped silence.
            report.peak = juce::jmax (report.peak, juce::FloatVectorOperations::findMaximum (pointers[c], numSamples),
                                      -juce::FloatVectorOperations::findMinimum (pointers[c], numSamples));
        }

        if (! writer.writeFromFloatArrays (pointers, channels, numSamples))
            return juce::Result::fail ("writing the output failed (disk full?)");
        report.outputLength += numSamples;
        return juce::Result::ok();
    }

    // The constructor derives lastIndex from fixedLength and mustWrite, and the size of held from
    // quietLength, so those must stay declared ahead of them.
    juce::AudioFormatWriter& writer;
    Renderer::Report& report;
    const float threshold;
    const bool fixedLength;
    const juce::int64 mustWrite;
    const juce::int64 quietLength;
    const juce::int64 lastIndex;

    juce::AudioBuffer<float> held;
    int heldSamples = 0;
    // File position of the next sample to take; held covers the heldSamples positions just before
    // it.
    juce::int64 position = 0;
};
} // namespace

juce::Result Renderer::render (juce::AudioProcessor& processor, juce::AudioFormatReader& input,
                               juce::AudioFormatWriter& output, const Options& options, const Progress& progress,
                               Report& report)
{
    report = {};
    report.inputLength = input.lengthInSamples;

    const auto sampleRate = input.sampleRate;
    const auto blockSize = options.blockSize;
    const auto inputChannels = static_cast<int> (input.numChannels);
    // The processor works in place, so the block needs room for whichever side has more channels.
    const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::AudioBuffer<float> fromFile (inputChannels, blockSize);
    juce::MidiBuffer midi;

    // At 48000 Hz the defaults give 240000 samples, or 469 blocks; at 22050 Hz the 110250 samples
    // fall short of the minimum, so 131072 are used, or 256 blocks.
    const auto warmUp = juce::jmax (options.warmUpSeconds * sampleRate, static_cast<double> (options.warmUpMinimum));
    const auto warmUpBlocks = static_cast<int> (std::ceil (warmUp / blockSize));
    for (int i = 0; i < warmUpBlocks; ++i)
    {
        // The last call left its output here, which would otherwise be fed back as input.
        block.clear();
        processor.processBlock (block, midi);
        midi.clear();
    }

    // File position p leaves the processor `latency` samples later.
    const auto latency = juce::jmax (0, processor.getLatencySamples());
    Sink sink (output, options, sampleRate, report.inputLength, report);
    const auto expected = options.length.value_or (report.inputLength);
    auto result = juce::Result::ok();

    for (juce::int64 fed = 0; result.wasOk() && ! sink.finished(); fed += blockSize)
    {
        block.clear();
        if (fed < report.inputLength)
        {
            // An input of 1000 samples fills the second block with 488; the rest stays silent from
            // the clear above.
            const auto count = static_cast<int> (juce::jmin<juce::int64> (blockSize, report.inputLength - fed));
            if (! input.read (fromFile.getArrayOfWritePointers(), inputChannels, fed, count))
            {
                result = juce::Result::fail ("reading the input failed at sample " + juce::String (fed));
                break;
            }
            for (int c = 0; c < processor.getTotalNumInputChannels(); ++c)
                block.copyFrom (c, 0, fromFile, juce::jmin (c, inputChannels - 1), 0, count);
        }

        processor.processBlock (block, midi);
        midi.clear();

        const auto firstIndex = fed - latency;
        // With a latency of 700 and blocks of 512, the first block is skipped whole, the second
        // loses 188 samples and delivers 324, and later ones skip nothing.
        const auto skip = static_cast<int> (juce::jlimit<juce::int64> (0, blockSize, -firstIndex));
        result = sink.take (block, skip, blockSize - skip);

        if (progress)
            progress (sink.decided(), expected);
    }

    // A read failure breaks out of the loop instead of returning, so that the processor is
    // released on that path too.
    processor.releaseResources();
    return result;
}
