/*
 * Opens a file for writing and returns it as a juce::OutputStream, with the Windows or the general
 * implementation chosen at compile time. On Windows a raw handle is opened first and passed to a
 * small stream class that owns it from then on; elsewhere JUCE's file stream does the work. Either
 * way the caller's pointer is set only on success.
 */
#include "DeletableFileStream.h"

#if JUCE_WINDOWS
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>

namespace
{
// Call this directly after the failing system call, since another call may replace the thread's
// last error.
juce::String lastErrorText()
{
    wchar_t text[512] = {};
    const auto length = FormatMessageW (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        GetLastError(), 0, text, 512, nullptr);
    return juce::String (text, length).trim();
}

// Unbuffered, so that a failed write (a full disk) reaches the audio writer at once.
class SharedDeleteStream final : public juce::OutputStream
{
public:
    explicit SharedDeleteStream (HANDLE fileHandle) : handle (fileHandle) {}
    ~SharedDeleteStream() override { CloseHandle (handle); }

    void flush() override {}

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        LARGE_INTEGER distance;
        distance.QuadPart = newPosition;
        // The tracked position changes only once the seek has succeeded, so it keeps matching the
        // handle.
        if (! SetFilePointerEx (handle, distance, nullptr, FILE_BEGIN))
            return false;
        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        for (auto* bytes = static_cast<const char*> (data); numBytes > 0;)
        {
            // WriteFile takes a 32-bit count, so large blocks go out in pieces of at most 1 GiB:
            // 2.5 GiB takes three rounds.
            const auto chunk = static_cast<DWORD> (juce::jmin (numBytes, static_cast<size_t> (1) << 30));
            DWORD written = 0;
            // A write of zero bytes counts as a failure; otherwise the loop would never end.
            if (! WriteFile (handle, bytes, chunk, &written, nullptr) || written == 0)
                return false;
            bytes += written;
            numBytes -= written;
            position += written;
        }
        return true;
    }

private:
    HANDLE handle;
    juce::int64 position = 0;
};
} // namespace

juce::Result openDeletableFileStream (const juce::File& file, std::unique_ptr<juce::OutputStream>& result)
{
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return juce::Result::fail (lastErrorText());
    result = std::make_unique<SharedDeleteStream> (handle);
    return juce::Result::ok();
}

#else

juce::Result openDeletableFileStream (const juce::File& file, std::unique_ptr<juce::OutputStream>& result)
{
    // FileOutputStream appends to an existing file, hence the need for a new name.
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        return stream->getStatus();
    result = std::move (stream);
    return juce::Result::ok();
}

#endif
