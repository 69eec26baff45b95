#include "OutputFile.h"

#include "DeletableFileStream.h"

#include <atomic>
#include <cstring>
#include <mutex>

#if JUCE_WINDOWS
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#else
 #include <csignal>
 #include <unistd.h>
#endif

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

#if JUCE_WINDOWS
// A console's Ctrl-C, Ctrl-Break or closing runs this on a thread of its own while the
// renders go on writing. The files are open shareable for deletion (DeletableFileStream):
// deleting marks each, and Windows removes it when the process ends, right here, with the
// status Windows gives any console program stopped by Ctrl-C.
BOOL WINAPI removePendingFiles (DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    for (auto& slot : pending)
    {
        wchar_t path[sizeof (PendingSlot::path)];
        if (slot.armed.load() && MultiByteToWideChar (CP_UTF8, 0, slot.path, -1, path, sizeof (PendingSlot::path)) > 0)
            DeleteFileW (path);
    }
    TerminateProcess (GetCurrentProcess(), static_cast<UINT> (STATUS_CONTROL_C_EXIT));
    return TRUE;
}
#else
extern "C" void removePendingFiles (int signalNumber)
{
    for (auto& slot : pending)
        if (slot.armed.load())
            ::unlink (slot.path);
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}
#endif

// The slot now watching `file`, or -1 when its path is too long or all slots are taken
// (the file is then still removed on every ordinary exit, just not on a signal).
int watchForInterruption (const juce::File& file)
{
    std::call_once (handlersInstalled, [] {
       #if JUCE_WINDOWS
        SetConsoleCtrlHandler (removePendingFiles, TRUE);
       #else
        for (auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
            std::signal (signalNumber, removePendingFiles);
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
    std::unique_ptr<juce::OutputStream> stream;
    if (auto opened = openDeletableFileStream (path, stream); opened.failed())
        return juce::Result::fail ("cannot write to " + target.getParentDirectory().getFullPathName() + ": "
                                   + opened.getErrorMessage());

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
