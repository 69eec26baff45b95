// The impulse-response bank: decoding, resampling, cutting and zero fill,
// the rate factor, re-preparation, threading, and recordings that do not decode.
#include "ExpectedBank.h"
#include "ImpulseResponseBankProbe.h"
#include "IrAnalysis.h"

#include "WavWriter.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>
#include <memory>

using namespace irtest;
using Probe = ImpulseResponseBankProbe;
using ImpulseResponse = Probe::ImpulseResponse;

namespace
{
constexpr int entryLength = 353280;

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

float sample (const ImpulseResponse& entry, int n) { return entry[(size_t) (n / 512)][(size_t) (n % 512)]; }

// Index of the first sample where the entry differs from expected (zero beyond its end), or -1.
int firstDifference (const ImpulseResponse& entry, const std::vector<float>& expected)
{
    for (int n = 0; n < entryLength; ++n)
    {
        const float want = n < (int) expected.size() ? expected[(size_t) n] : 0.0f;
        if (std::memcmp (&want, &entry[(size_t) (n / 512)][(size_t) (n % 512)], sizeof (float)) != 0)
            return n;
    }
    return -1;
}

// At ratio 1 the loader keeps as many samples as the recording has: its last two fall off.
std::vector<float> delayedByTwo (const std::vector<float>& input)
{
    std::vector<float> out (2, 0.0f);
    out.insert (out.end(), input.begin(), input.end());
    out.resize (input.size());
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

std::unique_ptr<ImpulseResponse> filledEntry (float value)
{
    auto entry = std::make_unique<ImpulseResponse>();
    for (auto& partition : *entry)
        partition.fill (value);
    return entry;
}

bool banksEqual (const Probe::Bank& a, const Probe::Bank& b)
{
    for (int plate = 0; plate < 5; ++plate)
        for (int time = 0; time < 7; ++time)
            if (std::memcmp (a.left (plate, time).data(), b.left (plate, time).data(), sizeof (ImpulseResponse)) != 0
                || std::memcmp (a.right (plate, time).data(), b.right (plate, time).data(), sizeof (ImpulseResponse)) != 0)
                return false;
    return true;
}
} // namespace

TEST (ImpulseResponseBank, NoBankBeforePrepareAndNoRateFactorWithoutARecording)
{
    auto processor = std::make_unique<OrvexPlateProcessor>();
    EXPECT_EQ (Probe::bankOf (*processor), nullptr);
    Probe::Loader loader;
    EXPECT_EQ (loader.rateFactor, 0.0);
}

TEST (ImpulseResponseBank, AtTheRecordingsOwnRateHoldsEveryRecordingDelayedByTwoSamples)
{
    auto processor = std::make_unique<OrvexPlateProcessor>();
    processor->prepareToPlay (48000.0, 512);
    const auto& bank = *Probe::bankOf (*processor);
    EXPECT_EQ (bank.rateFactor(), 1.0);

    for (int i = 0; i < 35; ++i)
    {
        SCOPED_TRACE (expectedBank()[(size_t) i].fileName);
        const auto bytes = recording (i);
        EXPECT_EQ (firstDifference (bank.left (i / 7, i % 7), delayedByTwo (channel (bytes, 0))), -1);
        EXPECT_EQ (firstDifference (bank.right (i / 7, i % 7), delayedByTwo (channel (bytes, 1))), -1);
    }

    // The 8-second Black recording: frames 0 .. 353,277 fill the entry to its last sample.
    const auto& longest = bank.left (0, 6);
    EXPECT_EQ (sample (longest, entryLength - 1), channel (recording (6), 0)[353277]);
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

TEST_P (ImpulseResponseRate, SetsTheRateFactorAndResamplesToLengthThenZeroFills)
{
    const auto c = GetParam();
    auto processor = std::make_unique<Probe::Loader>();
    processor->hostRate = c.hostRate;

    const auto bytes = recording (c.bankIndex);
    auto left = filledEntry (0.5f), right = filledEntry (0.5f);
    processor->load (bytes.data, bytes.size, *left, *right);
    EXPECT_EQ (processor->rateFactor, c.rateFactor);

    const double ratio = 48000.0 / c.hostRate * c.rateFactor;
    const auto input = channel (bytes, 0);
    ASSERT_EQ ((int) ((double) input.size() / ratio), c.resampledLength);

    auto expected = resampled (input, ratio, c.resampledLength);
    EXPECT_EQ (firstDifference (*left, expected), -1);
    EXPECT_EQ (firstDifference (*right, resampled (channel (bytes, 1), ratio, c.resampledLength)), -1);
}

INSTANTIATE_TEST_SUITE_P (HostRates, ImpulseResponseRate,
    testing::Values (RateCase { 44100.0, 1.0, 0, 62200 },      // 1 s recording: zeros from 62,200 on
                     RateCase { 44100.0, 1.0, 6, 379978 },     // 8 s recording: cut at 353,280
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

TEST (ImpulseResponseBank, RepreparingKeepsNothingOfTheEarlierRateAndThreadsChangeNothing)
{
    auto reprepared = std::make_unique<OrvexPlateProcessor>();
    reprepared->prepareToPlay (96000.0, 512);
    EXPECT_EQ (Probe::bankOf (*reprepared)->rateFactor(), 2.0);
    reprepared->prepareToPlay (44100.0, 512);
    EXPECT_EQ (Probe::bankOf (*reprepared)->rateFactor(), 1.0);

    const auto sequential = std::make_unique<Probe::Bank> (44100.0, 1);
    EXPECT_TRUE (banksEqual (*Probe::bankOf (*reprepared), *sequential));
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

    const std::weak_ptr<const Probe::Bank> at48k = Probe::Bank::shared (48000.0);
    const std::weak_ptr<const Probe::Bank> at44k = Probe::Bank::shared (44100.0);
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

    const Bytes cases[] = {
        { text, (int) sizeof (text) },
        { nullptr, 0 },
        { nullptr, 1000 },
        { real.data, 0 },
        { real.data, -5 },
        { real.data, 30 },            // header cut inside the chunks
        { emptyRiff, 12 },            // a RIFF/WAVE without chunks
    };

    auto left = filledEntry (0.25f), right = filledEntry (-0.25f);
    for (const auto& bytes : cases)
    {
        processor->rateFactor = 3.0;
        processor->load (bytes.data, bytes.size, *left, *right);
        EXPECT_EQ (processor->rateFactor, 3.0) << "size " << bytes.size;
        EXPECT_EQ (firstDifference (*left, std::vector<float> (entryLength, 0.25f)), -1);
        EXPECT_EQ (firstDifference (*right, std::vector<float> (entryLength, -0.25f)), -1);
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
    auto left = filledEntry (0.5f), right = filledEntry (0.5f);
    processor->load (reinterpret_cast<const char*> (wav.data()), (int) wav.size(), *left, *right);

    EXPECT_EQ (processor->rateFactor, 1.0);
    std::vector<float> expectedLeft (102, 0.0f), expectedRight (102, 0.0f); // zeros after the data
    for (int i = 0; i < 100; ++i)
    {
        expectedLeft[(size_t) i] = (float) pcm[(size_t) (2 * i)] / 8388608.0f;
        expectedRight[(size_t) i] = (float) pcm[(size_t) (2 * i + 1)] / 8388608.0f;
    }
    EXPECT_EQ (firstDifference (*left, delayedByTwo (expectedLeft)), -1);
    EXPECT_EQ (firstDifference (*right, delayedByTwo (expectedRight)), -1);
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
        auto left = filledEntry (0.5f), right = filledEntry (0.5f);
        processor->load (reinterpret_cast<const char*> (wav.data()), (int) wav.size(), *left, *right);

        EXPECT_EQ (processor->rateFactor, c.decodes ? 1.0 : 0.0) << c.channels;
        EXPECT_EQ ((*left)[0][2], c.decodes ? 4000000.0f / 8388608.0f : 0.5f) << c.channels;
        EXPECT_EQ ((*right)[0][2], c.decodes ? -4000000.0f / 8388608.0f : 0.5f) << c.channels;
    }
}

TEST (ImpulseResponseBank, AMonoRecordingFillsBothChannels)
{
    std::vector<std::int32_t> pcm { 100000, -200000, 300000, -400000, 500000 };
    const auto wav = orvex::plate::wavBytes24 (pcm, 1, 48000);

    auto processor = std::make_unique<Probe::Loader>();
    processor->hostRate = 48000.0;
    auto left = filledEntry (0.5f), right = filledEntry (0.5f);
    processor->load (reinterpret_cast<const char*> (wav.data()), (int) wav.size(), *left, *right);

    std::vector<float> expected;
    for (auto v : pcm)
        expected.push_back ((float) v / 8388608.0f);
    EXPECT_EQ (firstDifference (*left, delayedByTwo (expected)), -1);
    EXPECT_EQ (firstDifference (*right, delayedByTwo (expected)), -1);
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
        auto left = filledEntry (0.25f), right = filledEntry (-0.25f);
        processor->rateFactor = 3.0;
        processor->load (wav.data(), (int) wav.size(), *left, *right);
        EXPECT_EQ (processor->rateFactor, 3.0) << value;
        EXPECT_EQ (firstDifference (*left, std::vector<float> (entryLength, 0.25f)), -1) << value;
        EXPECT_EQ (firstDifference (*right, std::vector<float> (entryLength, -0.25f)), -1) << value;
    }

    // Ordinary float data, above full scale too, still decodes.
    const auto wav = floatWav ({ 0.5f, -1.5f, 2.0f });
    auto left = filledEntry (0.25f), right = filledEntry (0.25f);
    processor->load (wav.data(), (int) wav.size(), *left, *right);
    EXPECT_EQ (processor->rateFactor, 1.0);
    EXPECT_EQ (firstDifference (*left, delayedByTwo ({ 0.5f, -1.5f, 2.0f })), -1);
}
