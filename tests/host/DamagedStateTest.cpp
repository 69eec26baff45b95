#include "HostHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// Saved VST3 states whose wrapper trailer is damaged, restored the way a host
// restores a project. The VST3 wrapper ends the plug-in's state with a trailer:
//   [int64 0] [private data] [int64 size of the private data] ["JUCEPrivateData"]
// where the private data holds the wrapper's own bypass flag. A trailer that
// does not fit its block must be ignored like any unreadable state: no crash,
// nothing changed.
namespace
{
using Block = std::vector<std::uint8_t>;

constexpr std::size_t identifierSize = 15; // "JUCEPrivateData"
constexpr std::size_t sizeFieldSize = 8;

// The plug-in's component state inside the host's saved state.
Block componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    auto* bytes = static_cast<const std::uint8_t*> (component.getData());
    return { bytes, bytes + component.getSize() };
}

// Restores a saved state holding the given component state, as a host does.
void restoreComponentState (juce::AudioPluginInstance& plugin, const Block& block)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (block.data(), block.size()).toBase64Encoding());
    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary (xml, saved);
    plugin.setStateInformation (saved.getData(), (int) saved.getSize());
}

std::uint64_t readSizeField (const Block& block)
{
    std::uint64_t size = 0;
    std::memcpy (&size, block.data() + block.size() - identifierSize - sizeFieldSize, sizeFieldSize);
    return size;
}

Block withSizeField (Block block, std::uint64_t size)
{
    std::memcpy (block.data() + block.size() - identifierSize - sizeFieldSize, &size, sizeFieldSize);
    return block;
}

// Keeps only the last `count` bytes, as when the front of a block is lost.
Block lastBytes (const Block& block, std::size_t count)
{
    return { block.end() - (std::ptrdiff_t) count, block.end() };
}

// The block with its private data replaced by `privateData` and the size field to match.
Block withPrivateData (const Block& block, const Block& privateData)
{
    const auto oldPrivateSize = (std::size_t) readSizeField (block);
    const auto trailerStart = block.size() - identifierSize - sizeFieldSize - oldPrivateSize;
    Block result (block.begin(), block.begin() + (std::ptrdiff_t) trailerStart);
    result.insert (result.end(), privateData.begin(), privateData.end());
    result.insert (result.end(), block.end() - (std::ptrdiff_t) (identifierSize + sizeFieldSize), block.end());
    return withSizeField (result, privateData.size());
}

// Private data in the wrapper's format (a ValueTree) whose counts promise far
// more than the bytes that follow.
Block privateDataWithHugeArray()
{
    juce::MemoryOutputStream out;
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (1);       // one property
    out.writeString ("Bypass");
    out.writeCompressedInt (6);       // its value's size in bytes
    out.writeByte (7);                // an array...
    out.writeCompressedInt (0x7fffffff); // ...of 2^31 - 1 elements, none of them present
    auto* bytes = static_cast<const std::uint8_t*> (out.getData());
    return { bytes, bytes + out.getDataSize() };
}

Block privateDataWithHugeChildCount()
{
    juce::MemoryOutputStream out;
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (0);          // no properties
    out.writeCompressedInt (0x7fffffff); // 2^31 - 1 children...
    out.writeString ("Child");           // ...of which one follows
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    auto* bytes = static_cast<const std::uint8_t*> (out.getData());
    return { bytes, bytes + out.getDataSize() };
}

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* p : plugin.getParameters())
        values.push_back (p->getValue());
    return values;
}

class DamagedVst3State : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = HostHarness::load (HostHarness::Format::vst3);
        ASSERT_NE (plugin, nullptr);
        bypass = plugin->getBypassParameter();
        ASSERT_NE (bypass, nullptr);

        // A saved state with the wrapper's bypass off, then the live state with it on.
        // Restoring an intact copy of the saved state switches it off, and so does
        // private data read from the wrong place (a missing flag reads as off).
        setBypass (0.0f);
        saved = componentState (*plugin);
        ASSERT_GT (saved.size(), identifierSize + 2 * sizeFieldSize);
        ASSERT_EQ (std::memcmp (saved.data() + saved.size() - identifierSize, "JUCEPrivateData", identifierSize), 0);
        ASSERT_GT (readSizeField (saved), 0u);
        setBypass (1.0f);
    }

    void setBypass (float value)
    {
        bypass->setValueNotifyingHost (value);
        HostHarness::pumpMessages (10);
        ASSERT_EQ (bypass->getValue(), value);
    }

    // Restores a damaged block; the plug-in must keep its state and keep working.
    void expectIgnored (const Block& damaged)
    {
        setBypass (1.0f);
        const auto before = parameterValues (*plugin);
        restoreComponentState (*plugin, damaged);
        HostHarness::pumpMessages (10);
        EXPECT_EQ (parameterValues (*plugin), before);
        EXPECT_FALSE (componentState (*plugin).empty());
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorParameter* bypass = nullptr;
    Block saved;
};

// The fixture's premise: the trailer is read, so an intact saved state does restore the flag.
TEST_F (DamagedVst3State, IntactTrailerRestoresTheBypass)
{
    restoreComponentState (*plugin, saved);
    HostHarness::pumpMessages (10);
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST_F (DamagedVst3State, TrailersThatDoNotFitTheirBlockAreIgnored)
{
    const auto privateSize = readSizeField (saved);
    const auto tail = identifierSize + sizeFieldSize;

    struct Case { const char* name; Block block; };
    const Case cases[] = {
        { "size one too large", withSizeField (saved, privateSize + 1) },
        { "size of the whole block", withSizeField (saved, saved.size()) },
        { "size of 2^62", withSizeField (saved, std::uint64_t { 1 } << 62) },
        { "size -1", withSizeField (saved, ~std::uint64_t { 0 }) },
        { "size -2^63", withSizeField (saved, std::uint64_t { 1 } << 63) },
        { "size -(block size)", withSizeField (saved, std::uint64_t (0) - saved.size()) },
        { "only the size field and identifier left", lastBytes (saved, tail) },
        { "front cut inside the private data", lastBytes (saved, tail + (std::size_t) privateSize / 2) },
        { "front cut at the private data", lastBytes (saved, tail + (std::size_t) privateSize) },
        { "leading zero of the trailer lost", lastBytes (saved, tail + (std::size_t) privateSize + 4) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectIgnored (c.block);
    }
}

// Private data whose own counts are damaged while the trailer's size is right.
TEST_F (DamagedVst3State, DamagedPrivateDataIsIgnored)
{
    struct Case { const char* name; Block privateData; };
    const Case cases[] = {
        { "array of 2^31 - 1 missing elements", privateDataWithHugeArray() },
        { "2^31 - 1 children announced", privateDataWithHugeChildCount() },
        { "empty", {} },
        { "random bytes", { 0xff, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x07, 0x00, 0x13 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectIgnored (withPrivateData (saved, c.privateData));
    }
}

// A seeded run of random damage to the trailer's size field and to the block's
// length. Blocks whose trailer still fits are valid states and may restore the
// flag; every other block must change nothing.
TEST_F (DamagedVst3State, RandomlyDamagedTrailersNeverCrash)
{
    juce::Random random (20240607);
    const auto privateSize = readSizeField (saved);
    const auto overhead = identifierSize + 2 * sizeFieldSize;
    int ignored = 0;

    for (int run = 0; run < 2000; ++run)
    {
        auto block = saved;
        switch (random.nextInt (4))
        {
            case 0:  block = withSizeField (block, (std::uint64_t) random.nextInt64()); break;
            case 1:  block = withSizeField (block, privateSize + (std::uint64_t) (random.nextInt (2001) - 1000)); break;
            case 2:  block = withSizeField (block, privateSize ^ (std::uint64_t { 1 } << random.nextInt (64))); break;
            default: block = lastBytes (block, identifierSize + sizeFieldSize + (std::size_t) random.nextInt ((int) (block.size() - identifierSize - sizeFieldSize) + 1)); break;
        }
        if (random.nextBool())
            block = lastBytes (block, identifierSize + sizeFieldSize + (std::size_t) random.nextInt ((int) (block.size() - identifierSize - sizeFieldSize) + 1));

        SCOPED_TRACE ("run " + std::to_string (run));
        const bool fits = block.size() >= overhead && readSizeField (block) <= block.size() - overhead;
        if (fits)
        {
            restoreComponentState (*plugin, block);
            setBypass (1.0f);
        }
        else
        {
            const auto before = parameterValues (*plugin);
            restoreComponentState (*plugin, block);
            ASSERT_EQ (parameterValues (*plugin), before);
            ++ignored;
        }
    }
    RecordProperty ("ignored", ignored);
    // Most damage must leave a trailer that does not fit. How much depends on the
    // size of the plug-in's own state in front of the trailer (about 3/4 with
    // the full parameter tree).
    EXPECT_GT (ignored, 1000);

    // Still a working plug-in afterwards.
    HostHarness::prepareStereo (*plugin, 48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    plugin->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    plugin->releaseResources();
}
} // namespace
