#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// Tells a meter that no audio block has arrived for a while (the host stopped
// processing, or the standalone app has no audio device), so that it shows the
// floor rather than the last block's level for good. Without a block count it
// never reports a stall.
class StalledLevels
{
public:
    static constexpr juce::uint32 stallMilliseconds = 500;

    explicit StalledLevels (const std::atomic<std::uint32_t>* blockCount) noexcept;

    // Checked on every repaint, on the message thread.
    bool stalled() noexcept;

private:
    const std::atomic<std::uint32_t>* blocks;
    std::uint32_t lastCount = 0;
    juce::uint32 lastChange = juce::Time::getMillisecondCounter();
};
