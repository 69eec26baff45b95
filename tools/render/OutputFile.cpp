#include "OutputFile.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
// The temporary file being written, for the signal handler. Only one output file
// is open at a time.
char pendingPath[4096] = {};

extern "C" void removePendingFile (int signalNumber)
{
    if (pendingPath[0] != '\0')
        ::unlink (pendingPath);
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void watchForInterruption (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.getNumBytesAsUTF8() >= sizeof (pendingPath))
        return;
    std::strcpy (pendingPath, path.toRawUTF8());
    for (auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signalNumber, removePendingFile);
}

void stopWatching()
{
    for (auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signalNumber, SIG_DFL);
    pendingPath[0] = '\0';
}
} // namespace

OutputFile::OutputFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile) {}

OutputFile::~OutputFile()
{
    audioWriter.reset();
    stopWatching();
    // The temporary's destructor deletes whatever is left of it.
}

juce::Result OutputFile::open (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample,
                               std::unique_ptr<OutputFile>& result)
{
    std::unique_ptr<OutputFile> file (new OutputFile (target));
    const auto& path = file->temporary.getFile();

    watchForInterruption (path);
    auto stream = std::make_unique<juce::FileOutputStream> (path);
    if (stream->failedToOpen())
        return juce::Result::fail ("cannot write to " + target.getParentDirectory().getFullPathName() + ": "
                                   + stream->getStatus().getErrorMessage());

    juce::WavAudioFormat wav;
    file->audioWriter.reset (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                                  bitsPerSample, {}, 0));
    if (file->audioWriter == nullptr)
        return juce::Result::fail ("cannot create a " + juce::String (bitsPerSample) + "-bit WAV writer");
    stream.release(); // now owned by the writer
    file->bytesPerFrame = numChannels * bitsPerSample / 8;

    result = std::move (file);
    return juce::Result::ok();
}

juce::Result OutputFile::commit (juce::int64 samplesWritten)
{
    const auto& path = temporary.getFile();
    audioWriter.reset(); // completes the header and closes the file

    if (path.getSize() < samplesWritten * bytesPerFrame)
        return juce::Result::fail ("writing the output failed (disk full?)");
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + temporary.getTargetFile().getFullPathName());

    stopWatching();
    return juce::Result::ok();
}
