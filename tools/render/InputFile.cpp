#include "InputFile.h"

namespace
{
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 384000.0;

// A file stream that remembers the last position a reader asked for.
class WatchedStream : public juce::InputStream
{
public:
    explicit WatchedStream (const juce::File& file) : stream (file) {}

    bool openedOk() const { return stream.openedOk(); }
    juce::int64 lastPositionSet() const noexcept { return positionSet; }
    // The decoder asked whether the file had ended when it had: it wanted more of it.
    bool ranPastTheEnd() const noexcept { return pastTheEnd; }

    juce::int64 getTotalLength() override { return stream.getTotalLength(); }
    bool isExhausted() override
    {
        const auto exhausted = stream.isExhausted();
        pastTheEnd = pastTheEnd || exhausted;
        return exhausted;
    }
    int read (void* destination, int maxBytes) override { return stream.read (destination, maxBytes); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool setPosition (juce::int64 position) override
    {
        positionSet = position;
        return stream.setPosition (position);
    }

private:
    juce::FileInputStream stream;
    juce::int64 positionSet = -1;
    bool pastTheEnd = false;
};

// Frames whose bytes are really in the file, for formats that store plain sample frames
// one after another (WAV, AIFF): their readers seek to the data's start plus the frame's
// offset, so reading frame 0 shows where the data starts. -1 for other formats.
juce::int64 framesPresent (juce::AudioFormatReader& reader, WatchedStream& stream)
{
    const auto& format = reader.getFormatName();
    if ((format != "WAV file" && format != "AIFF file") || reader.bitsPerSample % 8 != 0)
        return -1;

    int first[2] = {};
    int* channels[2] = { first, first + 1 };
    reader.read (channels, 2, 0, 1, false);
    const auto dataStart = stream.lastPositionSet();
    if (dataStart < 0)
        return -1;
    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels * reader.bitsPerSample / 8);
    return juce::jmax<juce::int64> (0, (stream.getTotalLength() - dataStart) / bytesPerFrame);
}

// Frames a FLAC file's decoder delivers before it runs out of file, found by decoding it
// all: the decoder asks whether the file has ended only when it needs more of it, and
// gives silence for the rest. Leaves the reader at the end, of no further use.
juce::int64 framesDecoded (juce::AudioFormatReader& reader, WatchedStream& stream)
{
    constexpr int chunk = 512;
    juce::AudioBuffer<float> scratch (static_cast<int> (reader.numChannels), chunk);
    for (juce::int64 start = 0; start < reader.lengthInSamples; start += chunk)
    {
        reader.read (&scratch, 0, chunk, start, true, true);
        if (stream.ranPastTheEnd())
            return start;
    }
    return reader.lengthInSamples;
}

juce::String seconds (juce::int64 samples, double sampleRate)
{
    return juce::String (static_cast<double> (samples) / sampleRate, 2) + " s";
}
} // namespace

juce::Result InputFile::open (const juce::File& file, InputFile& result)
{
    result = {};
    const auto name = file.getFullPathName();
    if (! file.exists())
        return juce::Result::fail ("input file not found: " + name);
    if (file.isDirectory())
        return juce::Result::fail ("input " + name + " is a folder");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioFormat* format = nullptr;
    WatchedStream* stream = nullptr;
    const auto openReader = [&] {
        auto candidate = std::make_unique<WatchedStream> (file);
        if (! candidate->openedOk())
            return false;
        stream = candidate.get();
        result.reader.reset (format->createReaderFor (candidate.release(), true));
        return result.reader != nullptr;
    };
    for (int i = 0; i < formats.getNumKnownFormats() && result.reader == nullptr; ++i)
        if (format = formats.getKnownFormat (i); format->canHandleFile (file))
            openReader();

    if (result.reader == nullptr)
        return juce::Result::fail ("cannot read " + name + ": not a readable WAV, FLAC, AIFF or Ogg Vorbis file");
    auto* reader = result.reader.get();
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail ("input " + name + " has " + juce::String (reader->numChannels)
                                   + " channels; only mono and stereo are supported");
    if (! (reader->sampleRate >= lowestRate && reader->sampleRate <= highestRate))
        return juce::Result::fail ("input " + name + " has a sample rate of " + juce::String (reader->sampleRate)
                                   + " Hz; supported are 8000 to 384000 Hz");
    if (reader->lengthInSamples <= 0)
        return juce::Result::fail ("input " + name + " holds no audio");

    const auto promised = reader->lengthInSamples;
    auto present = framesPresent (*reader, *stream);
    if (present < 0 && reader->getFormatName() == "FLAC file")
    {
        present = framesDecoded (*reader, *stream);
        if (! openReader())
            return juce::Result::fail ("cannot read " + name + " a second time");
        reader = result.reader.get();
    }

    if (present == 0)
        return juce::Result::fail ("input " + name + " holds no audio: the file ends before its audio starts");
    if (present > 0 && present < promised)
    {
        result.damage = "input " + name + " is cut short: its header promises "
                        + seconds (promised, reader->sampleRate) + " of audio, the file holds "
                        + seconds (present, reader->sampleRate) + "; rendering what is there";
        reader->lengthInSamples = present;
    }
    return juce::Result::ok();
}
