#include "OutputFile.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
// The temporary files being written, for the signal handler: a slot per file open at
// once. The handler reads only slots whose path is complete (armed), with lock-free
// atomics, so it is safe at any moment on any thread.
struct PendingSlot
{
    std::atomic<bool> claimed { false };
    std::atomic<bool> armed { false };
    char path[4096] = {};
};

PendingSlot pending[OutputFile::maxOpenAtOnce];
std::once_flag handlersInstalled;

extern "C" void removePendingFiles (int signalNumber)
{
    for (auto& slot : pending)
        if (slot.armed.load())
            ::unlink (slot.path);
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

// The slot now watching `file`, or -1 when its path is too long or all slots are taken
// (the file is then still removed on every ordinary exit, just not on a signal).
int watchForInterruption (const juce::File& file)
{
    std::call_once (handlersInstalled, [] {
        for (auto signalNumber : { SIGINT, SIGTERM })
            std::signal (signalNumber, removePendingFiles);
       #ifdef SIGHUP // not on Windows, which has no hang-up signal
        std::signal (SIGHUP, removePendingFiles);
       #endif
    });

    const auto path = file.getFullPathName();
    if (path.getNumBytesAsUTF8() >= sizeof (PendingSlot::path))
        return -1;
    for (int i = 0; i < OutputFile::maxOpenAtOnce; ++i)
    {
        bool expected = false;
        if (pending[i].claimed.compare_exchange_strong (expected, true))
        {
            std::strcpy (pending[i].path, path.toRawUTF8());
            pending[i].armed.store (true);
            return i;
        }
    }
    return -1;
}

void stopWatching (int slot)
{
    if (slot < 0)
        return;
    pending[slot].armed.store (false);
    pending[slot].claimed.store (false);
}
} // namespace

juce::Result OutputFile::formatFor (const juce::File& target, bool floatingPoint, Format& format)
{
    if (target.hasFileExtension ("wav"))
    {
        format = floatingPoint ? Format::wavFloat : Format::wav24;
        return juce::Result::ok();
    }
    if (target.hasFileExtension ("flac"))
    {
        if (floatingPoint)
            return juce::Result::fail ("FLAC output is 24-bit; for 32-bit float write a .wav file");
        format = Format::flac24;
        return juce::Result::ok();
    }
    return juce::Result::fail ("output " + target.getFullPathName() + " must end in .wav or .flac");
}

juce::String OutputFile::describe (Format format)
{
    switch (format)
    {
        case Format::wav24: return "24-bit WAV";
        case Format::wavFloat: return "32-bit float WAV";
        case Format::flac24: return "24-bit FLAC";
    }
    return {};
}

juce::String OutputFile::extension (Format format) { return format == Format::flac24 ? ".flac" : ".wav"; }

OutputFile::OutputFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile) {}

OutputFile::~OutputFile()
{
    audioWriter.reset();
    stopWatching (watchSlot);
    // The temporary's destructor deletes whatever is left of it.
}

juce::Result OutputFile::open (const juce::File& target, Format format, double sampleRate, int numChannels,
                               std::unique_ptr<OutputFile>& result)
{
    std::unique_ptr<OutputFile> file (new OutputFile (target));
    const auto& path = file->temporary.getFile();

    file->watchSlot = watchForInterruption (path);
    auto stream = std::make_unique<juce::FileOutputStream> (path);
    if (stream->failedToOpen())
        return juce::Result::fail ("cannot write to " + target.getParentDirectory().getFullPathName() + ": "
                                   + stream->getStatus().getErrorMessage());

    const int bits = format == Format::wavFloat ? 32 : 24;
    std::unique_ptr<juce::AudioFormat> audioFormat;
    if (format == Format::flac24)
        audioFormat = std::make_unique<juce::FlacAudioFormat>();
    else
        audioFormat = std::make_unique<juce::WavAudioFormat>();

    file->audioWriter.reset (audioFormat->createWriterFor (stream.get(), sampleRate,
                                                           static_cast<unsigned int> (numChannels), bits, {}, 0));
    if (file->audioWriter == nullptr)
        return juce::Result::fail ("cannot write " + describe (format) + " at " + juce::String (sampleRate) + " Hz");
    stream.release(); // now owned by the writer
    file->bytesPerFrame = format == Format::flac24 ? 0 : numChannels * bits / 8;

    result = std::move (file);
    return juce::Result::ok();
}

juce::Result OutputFile::commit (juce::int64 samplesWritten)
{
    const auto& path = temporary.getFile();
    audioWriter.reset(); // completes the header and closes the file

    // The WAV writer gives no word when the disk fills; its size does. The FLAC
    // encoder fails the write instead.
    if (path.getSize() < samplesWritten * bytesPerFrame)
        return juce::Result::fail ("writing the output failed (disk full?)");
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + temporary.getTargetFile().getFullPathName());

    stopWatching (watchSlot);
    watchSlot = -1;
    return juce::Result::ok();
}
