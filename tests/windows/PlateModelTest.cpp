// Built into the Windows host tests alone (tests/host): the plate model on Windows' own
// libraries (the cross-built FFTW double, the C runtime's maths), which the Linux tests of
// the model never run on.
#include "PlateIrGenerator.h"
#include "catalogue/PlateCatalogue.h"
#include "catalogue/ResourceNames.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
juce::AudioBuffer<float> decodeWav (const void* data, size_t size, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
} // namespace

// The 1 s step of the first plate, rendered here, against its recording that the plug-in
// embeds (rendered on Linux): the same length and layout, and the same sound to well within
// what the two platforms' maths libraries may differ by.
TEST (PlateModel, RendersAStepLikeItsEmbeddedRecording)
{
    namespace catalogue = orvex::catalogue;
    const auto rendered = orvex::plate::renderResponse (catalogue::ResponseKey::ofStep (0, 0));

    int size = 0;
    const auto name = orvex::binarydata::resourceName (catalogue::recordingFileName (0, 0));
    const char* embedded = BinaryData::getNamedResource (name.c_str(), size);
    ASSERT_NE (embedded, nullptr) << name;

    double renderedRate = 0.0, recordingRate = 0.0;
    const auto made = decodeWav (rendered.wav.data(), rendered.wav.size(), renderedRate);
    const auto recording = decodeWav (embedded, (size_t) size, recordingRate);
    ASSERT_EQ (recording.getNumChannels(), 2);
    EXPECT_EQ (made.getNumChannels(), recording.getNumChannels());
    EXPECT_EQ (made.getNumSamples(), recording.getNumSamples());
    EXPECT_EQ (made.getNumSamples(), catalogue::recordingFrames[0][0]);
    EXPECT_EQ (renderedRate, recordingRate);
    if (made.getNumChannels() != 2 || made.getNumSamples() != recording.getNumSamples())
        return;

    float largestDifference = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < made.getNumSamples(); ++i)
            largestDifference = std::max (largestDifference,
                                          std::abs (made.getSample (channel, i) - recording.getSample (channel, i)));
    const float peak = recording.getMagnitude (0, recording.getNumSamples());
    RecordProperty ("largest_difference", juce::String (largestDifference).toStdString());
    EXPECT_GT (peak, 0.1f);
    EXPECT_LT (largestDifference, 1.0e-3f * peak) << "peak " << peak;
}
