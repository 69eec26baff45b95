// orvex_compare_audio REFERENCE CANDIDATE: whether two audio files hold the same sound, the
// candidate within 1e-4 of the reference's peak at every sample (the renders of two builds
// differ by their compilers and vector paths, not by what they play).
#include "InputFile.h"

#include <cstdio>

namespace
{
// Opens the file through InputFile and fills audio with its full length, one buffer channel per
// file channel. When the open fails or damage is reported, the reason goes to stderr and false
// comes back before audio or rate is touched.
bool read (const juce::File& file, juce::AudioBuffer<float>& audio, double& rate)
{
    InputFile in;
    if (auto result = InputFile::open (file, in); result.failed() || in.damage.isNotEmpty())
    {
        std::fprintf (stderr, "%s: %s%s\n", file.getFullPathName().toRawUTF8(),
                      result.getErrorMessage().toRawUTF8(), in.damage.toRawUTF8());
        return false;
    }
    audio.setSize ((int) in.reader->numChannels, (int) in.reader->lengthInSamples);
    rate = in.reader->sampleRate;
    return in.reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s REFERENCE CANDIDATE\n", argv[0]);
        return 2;
    }
    juce::AudioBuffer<float> reference, candidate;
    double referenceRate = 0.0, candidateRate = 0.0;
    // The || stops at the first file that cannot be read, so the candidate is not opened once the
    // reference has failed.
    if (! read (juce::File (argv[1]), reference, referenceRate) || ! read (juce::File (argv[2]), candidate, candidateRate))
        return 1;
    // The loops below index both buffers by the reference's channel and sample counts, so equal
    // shapes are their precondition.
    if (referenceRate != candidateRate || reference.getNumChannels() != candidate.getNumChannels()
        || reference.getNumSamples() != candidate.getNumSamples())
    {
        std::fprintf (stderr, "different shapes: %d x %d at %g Hz against %d x %d at %g Hz\n",
                      reference.getNumChannels(), reference.getNumSamples(), referenceRate,
                      candidate.getNumChannels(), candidate.getNumSamples(), candidateRate);
        return 1;
    }

    // One peak and one worst difference over all channels: a quiet channel is held to the loudest
    // channel's peak, not to its own.
    float peak = 0.0f, worst = 0.0f;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            peak = std::max (peak, std::abs (reference.getSample (ch, i)));
            worst = std::max (worst, std::abs (reference.getSample (ch, i) - candidate.getSample (ch, i)));
        }
    std::printf ("peak %g, largest difference %g (%g of the peak)\n", peak, worst, peak > 0.0f ? worst / peak : 0.0f);
    // A reference peaking at 0.5 allows a difference of 0.00005. A silent reference exits 1 even
    // against an identical candidate.
    return peak > 0.0f && worst <= 1.0e-4f * peak ? 0 : 1;
}
