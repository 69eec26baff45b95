// The impulse-response bank: decoding on demand, resampling, whole recordings, the rate
// factor, re-preparation, sharing, and recordings that do not decode.
#include "ExpectedBank.h"
#include "ImpulseResponseBankProbe.h"
#include "IrAnalysis.h"

using orvex::ResponseKey;

#include "WavWriter.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>
#include <memory>

using namespace irtest;
using Probe = ImpulseResponseBankProbe;
using Response = Probe::Response;

namespace
{
// What an entry that failed to decode must still hold.
constexpr int untouchedLength = 1000;

struct Bytes
{
    const char* data;
    int size;
};

Bytes recording (int bankIndex)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (expectedBank()[(size_t) bankIndex].resourceName, size);
    return { data, size };
}

// A channel of a recording, decoded independently of the loader (24-bit values are exact in float).
std::vector<float> channel (Bytes bytes, int which)
{
    const auto wav = parseWav24 (std::vector<std::uint8_t> (bytes.data, bytes.data + bytes.size));
    const auto& source = which == 0 ? wav.left : wav.right;
    return std::vector<float> (source.begin(), source.end());
}

// Index of the first sample where the channel differs from expected, the shorter length
// where one ends first, or -1 when they are the same to the bit.
int firstDifference (const std::vector<float>& channel, const std::vector<float>& expected)
{
    const size_t common = std::min (channel.size(), expected.size());
    for (size_t n = 0; n < common; ++n)
        if (std::memcmp (&expected[n], &channel[n], sizeof (float)) != 0)
            return (int) n;
    return channel.size() == expected.size() ? -1 : (int) common;
}

// At ratio 1 an entry is the whole recording behind the interpolator's two samples.
std::vector<float> delayedByTwo (const std::vector<float>& input)
{
    std::vector<float> out (2, 0.0f);
    out.insert (out.end(), input.begin(), input.end());
    return out;
}

// M samples of a fresh 5-point Lagrange interpolator at ratio r, produced in one go.
std::vector<float> resampled (std::vector<float> input, double ratio, int count)
{
    input.resize (input.size() + 16, 0.0f);
    std::vector<float> out ((size_t) count);
    juce::Interpolators::Lagrange interpolator;
    interpolator.process (ratio, input.data(), out.data(), count);
    return out;
}

Response filledEntry (float left, float right)
{
    return { std::vector<float> (untouchedLength, left), std::vector<float> (untouchedLength, right) };
}

} // namespace

TEST (ImpulseResponseBank, NoBankBeforePrepareAndNoRateFactorWithoutARecording)
{
    auto processor = std::make_unique<OrvexPlateProcessor>();
    EXPECT_EQ (Probe::bankOf (*processor), nullptr);
    Probe::Loader loader;
    EXPECT_EQ (loader.rateFactor, 0.0);
}

TEST (ImpulseResponseBank, AtTheRecordingsOwnRateHoldsEveryWholeRecordingDelayedByTwoSamples)
{
    Probe::Bank bank (48000.0);
    EXPECT_EQ (bank.rateFactor(), 1.0);

    size_t longest = 0;
    for (int i = 0; i < 35; ++i)
    {
        SCOPED_TRACE (expectedBank()[(size_t) i].fileName);
        EXPECT_EQ (bank.find (ResponseKey::ofStep (i / 7, i % 7)), nullptr);
        const auto* entry = bank.load (ResponseKey::ofStep (i / 7, i % 7));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (bank.find (ResponseKey::ofStep (i / 7, i % 7)), entry);
        const auto bytes = recording (i);
        EXPECT_EQ (firstDifference (entry->left, delayedByTwo (channel (bytes, 0))), -1);
        EXPECT_EQ (firstDifference (entry->right, delayedByTwo (channel (bytes, 1))), -1);
        longest = std::max (longest, entry->length());
    }
    // The 8-second recordings run to their own end (8.6 s), past the former cut at 353,280.
    EXPECT_EQ (longest, bank.longestLength());
    EXPECT_GT (longest, 413000u);
}

struct RateCase
{
    double hostRate;
    double rateFactor;
    int bankIndex;
    int resampledLength; // M = L / r before the cut to the entry length
};

void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.hostRate << " Hz, " << expectedBank()[(size_t) c.bankIndex].fileName;
}

class ImpulseResponseRate : public testing::TestWithParam<RateCase>
{
};

TEST_P (ImpulseResponseRate, SetsTheRateFactorAndResamplesTheWholeRecording)
{
    const auto c = GetParam();
    auto processor = std::make_unique<Probe::Loader>();
    processor->hostRate = c.hostRate;

    const auto bytes = recording (c.bankIndex);
    auto entry = filledEntry (0.5f, 0.5f);
    processor->load (bytes.data, bytes.size, entry);
    EXPECT_EQ (processor->rateFactor, c.rateFactor);

    const double ratio = 48000.0 / c.hostRate * c.rateFactor;
    const auto input = channel (bytes, 0);
    ASSERT_EQ ((int) ((double) input.size() / ratio), c.resampledLength);

    // The interpolator runs two samples past M, into the zeros after the recording.
    EXPECT_EQ (firstDifference (entry.left, resampled (input, ratio, c.resampledLength + 2)), -1);
    EXPECT_EQ (firstDifference (entry.right, resampled (channel (bytes, 1), ratio, c.resampledLength + 2)), -1);
    EXPECT_EQ (Probe::Bank::entryLength ((double) input.size(), ratio), (size_t) c.resampledLength + 2);
}

INSTANTIATE_TEST_SUITE_P (HostRates, ImpulseResponseRate,
    testing::Values (RateCase { 44100.0, 1.0, 0, 62200 },      // 1 s recording
                     RateCase { 44100.0, 1.0, 6, 379978 },     // 8 s recording, to its end
                     RateCase { 22050.0, 1.0, 0, 31100 },      // low rates keep the bank at the host rate
                     RateCase { 32000.0, 1.0, 0, 45134 },
                     RateCase { 64000.0, 1.0, 0, 90268 },      // upsampled
                     RateCase { 79999.0, 1.0, 14, 112046 },
                     RateCase { 80000.0, 2.0, 14, 56024 },
                     RateCase { 88200.0, 2.0, 0, 62200 },
                     RateCase { 96000.0, 2.0, 6, 413582 },     // ratio 1: the recording delayed by two
                     RateCase { 192000.0, 4.0, 34, 413582 }),
    [] (const testing::TestParamInfo<RateCase>& rate)
    { return std::to_string ((int) rate.param.hostRate) + "Hz_" + std::to_string (rate.param.bankIndex); });

TEST (ImpulseResponseBank, RepreparingKeepsNothingOfTheEarlierRateAndDecodesOnlyTheSelection)
{
    auto reprepared = std::make_unique<OrvexPlateProcessor>();
    reprepared->prepareToPlay (96000.0, 512);
    EXPECT_EQ (Probe::bankOf (*reprepared)->rateFactor(), 2.0);
    reprepared->prepareToPlay (44100.0, 512);
    const auto& bank = *Probe::bankOf (*reprepared);
    EXPECT_EQ (bank.rateFactor(), 1.0);

    // Only the selected entry is decoded, the same as a bank of its own decodes it.
    const auto& selected = reprepared->engine().core();
    Probe::Bank own (44100.0);
    for (int plate = 0; plate < 5; ++plate)
        for (int time = 0; time < 7; ++time)
        {
            const bool isSelected = ResponseKey::ofStep (plate, time) == selected.selection();
            ASSERT_EQ (bank.find (ResponseKey::ofStep (plate, time)) != nullptr, isSelected) << plate << " " << time;
            if (isSelected)
            {
                EXPECT_EQ (firstDifference (bank.find (ResponseKey::ofStep (plate, time))->left, own.load (ResponseKey::ofStep (plate, time))->left), -1);
            }
        }
}

// Instances at one rate share one bank (a further instance decodes nothing), rates are
// kept apart, and the bank goes with the last instance holding it.
TEST (ImpulseResponseBank, InstancesShareOneBankPerRateFreedWithTheLast)
{
    auto first = std::make_unique<OrvexPlateProcessor>();
    auto second = std::make_unique<OrvexPlateProcessor>();
    auto other = std::make_unique<OrvexPlateProcessor>();
    first->prepareToPlay (48000.0, 512);
    second->prepareToPlay (48000.0, 256);
    other->prepareToPlay (44100.0, 512);
    EXPECT_EQ (Probe::bankOf (*first), Probe::bankOf (*second));
    EXPECT_NE (Probe::bankOf (*first), Probe::bankOf (*other));
    EXPECT_EQ (Probe::bankOf (*other)->rateFactor(), 1.0);

    const std::weak_ptr<Probe::Bank> at48k = Probe::Bank::shared (48000.0);
    const std::weak_ptr<Probe::Bank> at44k = Probe::Bank::shared (44100.0);
    EXPECT_EQ (at48k.lock().get(), Probe::bankOf (*first));

    // Re-prepared at another rate, an instance lets go of its old bank.
    first->prepareToPlay (44100.0, 512);
    EXPECT_EQ (Probe::bankOf (*first), Probe::bankOf (*other));
    EXPECT_FALSE (at48k.expired());
    second.reset();
    EXPECT_TRUE (at48k.expired());
    first.reset();
    EXPECT_FALSE (at44k.expired());
    other.reset();
    EXPECT_TRUE (at44k.expired());
}

TEST (ImpulseResponseBank, BytesThatDoNotDecodeLeaveEntriesAndRateFactorAlone)
{
    auto processor = std::make_unique<Probe::Loader>();
    processor->hostRate = 44100.0;
    const auto real = recording (14);
    const char text[] = "this is not a WAV file, just some bytes of text";
    const char emptyRiff[] = "RIFF\x04\0\0\0WAVE";
    // The real recording with a "cue " chunk of 4 GB claimed (and 8 bytes given) before its chunks.
    std::vector<char> hugeCue (real.data, real.data + 12);
    for (const char c : std::string ("cue \xf0\xff\xff\xff\x01\0\0\0\0\0\0\0", 16))
        hugeCue.push_back (c);
    hugeCue.insert (hugeCue.end(), real.data + 12, real.data + real.size);

    const Bytes cases[] = {
        { text, (int) sizeof (text) },
        { nullptr, 0 },
        { nullptr, 1000 },
        { real.data, 0 },
        { real.data, -5 },
        { real.data, 30 },            // header cut inside the chunks
        { emptyRiff, 12 },            // a RIFF/WAVE without chunks
        { hugeCue.data(), (int) hugeCue.size() }, // a chunk before the data claiming 4 GB
    };

    auto entry = filledEntry (0.25f, -0.25f);
    for (const auto& bytes : cases)
    {
        processor->rateFactor = 3.0;
        processor->load (bytes.data, bytes.size, entry);
        EXPECT_EQ (processor->rateFactor, 3.0) << "size " << bytes.size;
        EXPECT_EQ (firstDifference (entry.left, std::vector<float> (untouchedLength, 0.25f)), -1);
        EXPECT_EQ (firstDifference (entry.right, std::vector<float> (untouchedLength, -0.25f)), -1);
    }
}

TEST (ImpulseResponseBank, ReadsOnlyWhatTheBytesHoldWhenTheHeaderClaimsMore)
{
    // 100 stereo frames whose "data" chunk claims almost 2 GB: the loader must take the 100
    // frames it has (zeros after them) without reserving memory for the claimed length.
    std::vector<std::int32_t> pcm;
    for (int i = 0; i < 200; ++i)
        pcm.push_back ((i % 2 == 0 ? 1 : -1) * (i + 1) * 1000);
    auto wav = orvex::plate::wavBytes24 (pcm, 2, 48000);
    ASSERT_EQ (std::string (wav.begin() + 36, wav.begin() + 40), "data");
    wav[40] = 0xf0, wav[41] = 0xff, wav[42] = 0xff, wav[43] = 0x7f;

    auto processor = std::make_unique<Probe::Loader>();
    processor->hostRate = 48000.0;
    auto entry = filledEntry (0.5f, 0.5f);
    processor->load (reinterpret_cast<const char*> (wav.data()), (int) wav.size(), entry);

    EXPECT_EQ (processor->rateFactor, 1.0);
    std::vector<float> expectedLeft (100, 0.0f), expectedRight (100, 0.0f);
    for (int i = 0; i < 100; ++i)
    {
        expectedLeft[(size_t) i] = (float) pcm[(size_t) (2 * i)] / 8388608.0f;
        expectedRight[(size_t) i] = (float) pcm[(size_t) (2 * i + 1)] / 8388608.0f;
    }
    // Zeros after the data, up to the frames the file's bytes could hold at most.
    ASSERT_LE (entry.length(), wav.size() / 6 + 2);
    expectedLeft.resize (entry.length() - 2, 0.0f);
    expectedRight.resize (entry.length() - 2, 0.0f);
    EXPECT_EQ (firstDifference (entry.left, delayedByTwo (expectedLeft)), -1);
    EXPECT_EQ (firstDifference (entry.right, delayedByTwo (expectedRight)), -1);
}

// No entry runs past 16 s at the bank's rate: not one whose header claims a rate of 1 Hz
// (48,000 samples per frame), nor a recording at the bank's own rate that is simply longer.
TEST (ImpulseResponseBank, EntriesStopAt16Seconds)
{
    struct Case
    {
        int fileRate, frames;
    };
    for (const auto c : { Case { 1, 2000 }, Case { 48000, 17 * 48000 } })
    {
        std::vector<std::int32_t> pcm ((size_t) c.frames * 2);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = (std::int32_t) (i % 1000) * 100;
        const auto wav = orvex::plate::wavBytes24 (pcm, 2, c.fileRate);
        auto processor = std::make_unique<Probe::Loader>();
        processor->hostRate = 48000.0;
        Response entry;
        processor->load (reinterpret_cast<const char*> (wav.data()), (int) wav.size(), entry);
        ASSERT_EQ (entry.length(), 16u * 48000u) << c.fileRate;
        if (c.fileRate == 48000) // the recording two samples late, to the last sample that fits
        {
            EXPECT_EQ (entry.left.back(), (float) pcm[2 * (entry.length() - 3)] / 8388608.0f);
        }
    }
}

TEST (ImpulseResponseBank, RecordingsWithFramesTooLargeForTheReaderDoNotDecode)
{
    // Four channels decode (the first two are used); thousands of channels would make the
    // WAV reader loop forever on its first frame, so they do not decode.
    struct Case
    {
        int channels;
        bool decodes;
    };
    for (const auto c : { Case { 4, true }, Case { 1800, true }, Case { 2000, false }, Case { 3841, false } })
    {
        std::vector<std::int32_t> pcm ((size_t) c.channels * 3, 0);
        pcm[0] = 4000000, pcm[1] = -4000000;
        const auto wav = orvex::plate::wavBytes24 (pcm, c.channels, 48000);

        auto processor = std::make_unique<Probe::Loader>();
        processor->hostRate = 48000.0;
        auto entry = filledEntry (0.5f, 0.5f);
        processor->load (reinterpret_cast<const char*> (wav.data()), (int) wav.size(), entry);

        EXPECT_EQ (processor->rateFactor, c.decodes ? 1.0 : 0.0) << c.channels;
        EXPECT_EQ (entry.left[2], c.decodes ? 4000000.0f / 8388608.0f : 0.5f) << c.channels;
        EXPECT_EQ (entry.right[2], c.decodes ? -4000000.0f / 8388608.0f : 0.5f) << c.channels;
    }
}

TEST (ImpulseResponseBank, AMonoRecordingFillsBothChannels)
{
    std::vector<std::int32_t> pcm { 100000, -200000, 300000, -400000, 500000 };
    const auto wav = orvex::plate::wavBytes24 (pcm, 1, 48000);

    auto processor = std::make_unique<Probe::Loader>();
    processor->hostRate = 48000.0;
    auto entry = filledEntry (0.5f, 0.5f);
    processor->load (reinterpret_cast<const char*> (wav.data()), (int) wav.size(), entry);

    std::vector<float> expected;
    for (auto v : pcm)
        expected.push_back ((float) v / 8388608.0f);
    EXPECT_EQ (firstDifference (entry.left, delayedByTwo (expected)), -1);
    EXPECT_EQ (firstDifference (entry.right, delayedByTwo (expected)), -1);
}

// A 32-bit float WAV of two channels holding the given frames (both channels alike).
static std::vector<char> floatWav (const std::vector<float>& samples)
{
    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 2, 32, {}, 0));
        juce::AudioBuffer<float> buffer (2, (int) samples.size());
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < samples.size(); ++i)
                buffer.setSample (ch, (int) i, samples[i]);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return { static_cast<const char*> (bytes.getData()), static_cast<const char*> (bytes.getData()) + bytes.getSize() };
}

TEST (ImpulseResponseBank, FloatRecordingsWithNonFiniteOrHugeSamplesDoNotDecode)
{
    auto processor = std::make_unique<Probe::Loader>();
    processor->hostRate = 48000.0;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e30f };
    for (float value : bad)
    {
        const auto wav = floatWav ({ 0.5f, -0.25f, value, 0.125f });
        auto entry = filledEntry (0.25f, -0.25f);
        processor->rateFactor = 3.0;
        processor->load (wav.data(), (int) wav.size(), entry);
        EXPECT_EQ (processor->rateFactor, 3.0) << value;
        EXPECT_EQ (firstDifference (entry.left, std::vector<float> (untouchedLength, 0.25f)), -1) << value;
        EXPECT_EQ (firstDifference (entry.right, std::vector<float> (untouchedLength, -0.25f)), -1) << value;
    }

    // Ordinary float data, above full scale too, still decodes.
    const auto wav = floatWav ({ 0.5f, -1.5f, 2.0f });
    auto entry = filledEntry (0.25f, 0.25f);
    processor->load (wav.data(), (int) wav.size(), entry);
    EXPECT_EQ (processor->rateFactor, 1.0);
    EXPECT_EQ (firstDifference (entry.left, delayedByTwo ({ 0.5f, -1.5f, 2.0f })), -1);
}
