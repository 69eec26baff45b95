/*
 * Saves the state of a hosted plug-in and restores it, then compares normalised parameter values
 * or the saved XML. The parameterised tests treat the host's block as opaque and carry it from one
 * instance to another. The VST3 tests split that block into the plug-in's own part and a trailer,
 * edit or damage the first part, join the two again and send the result through the same restore
 * path. Parameter changes and restores are mostly followed by a message pump before values are
 * read, because updates may arrive through the message thread.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The plug-in's saved state as a host keeps it in a project: saved from one
// instance, restored into a fresh one; and damaged states restored the same way.
using HostHarness::Format;

namespace
{
// The plug-in's own parameters, with a non-default value a host might send
// for each (stepped ones snap to a step). The LV2 lists them in another order.
const std::pair<const char*, float> movedParameters[] = {
    { "Input Gain", 0.2f }, { "Output Gain", 0.85f }, { "Time", 5.0f / 6.0f }, { "Mix", 0.61f },
    { "Plate", 0.0f },      { "Width", 0.9f },        { "Pre Delay", 0.45f },  { "Lowpass", 0.3f },
    { "Highpass", 0.55f },  { "Modulate", 0.0f },     { "Drive", 0.37f },
};

// Normalised values in the host's parameter order, covering whatever parameters the host side
// lists, so two results compare by index only between instances of the same format.
std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::MemoryBlock hostState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

// With deliverMessages false the caller reads values straight after the restore; the long damage
// loop uses this to avoid pumping messages on every run.
void restoreHostState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block, bool deliverMessages = true)
{
    plugin.setStateInformation (block.getData(), (int) block.getSize());
    if (deliverMessages)
        HostHarness::pumpMessages (10);
}

// An LV2 plug-in and its host exchange parameter changes only while it runs.
void processAFewBlocks (juce::AudioPluginInstance& plugin)
{
    HostHarness::prepareStereo (plugin, 48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        // processBlock writes its output into the same buffer, so it is silenced again before the
        // next pass.
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
    plugin.releaseResources();
    HostHarness::pumpMessages (10);
}

// googletest builds a new fixture for each test and format, so a test starts with a newly loaded
// instance. A failed assertion in SetUp keeps the test body from running.
class HostState : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = HostHarness::load (GetParam());
        ASSERT_NE (plugin, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_P (HostState, SavedStateComesBackInAFreshInstance)
{
    // The plug-in's "Bypass" is the first parameter of that name; the host's own follows.
    HostHarness::parameter (*plugin, "Bypass").setValueNotifyingHost (1.0f);
    for (const auto& [name, value] : movedParameters)
        HostHarness::parameter (*plugin, name).setValueNotifyingHost (value);
    HostHarness::pumpMessages (10);
    processAFewBlocks (*plugin);
    // Values and state are both taken after the pump and the blocks, so they describe the same
    // settled instance.
    const auto saved = parameterValues (*plugin);
    const auto block = hostState (*plugin);

    auto fresh = HostHarness::load (GetParam());
    ASSERT_NE (fresh, nullptr);
    // Guards the comparison below: if a moved value equalled the fresh instance's own, a restore
    // that did nothing would pass for that parameter.
    for (const auto& [name, value] : movedParameters)
        ASSERT_NE (HostHarness::parameter (*plugin, name).getValue(), HostHarness::parameter (*fresh, name).getValue()) << name;

    restoreHostState (*fresh, block);
    processAFewBlocks (*fresh);
    const auto restored = parameterValues (*fresh);
    ASSERT_EQ (restored.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (restored[i], saved[i], 1.0e-6f) << fresh->getParameters()[(int) i]->getName (64);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostState, ::testing::ValuesIn (HostHarness::formats()),
                          [] (const auto& info) { return HostHarness::formatName (info.param).toStdString(); });

// The VST3 host state carries the plug-in's block (the framework's binary XML)
// as the front of its component state, followed by the wrapper's trailer. These
// tests edit that block to reach the plug-in's own state handling.
namespace
{
struct ComponentState
{
    juce::MemoryBlock pluginBlock, trailer;
};

// Undoes the host's wrapping: binary XML, then the Base64 text of IComponent, then a cut at the
// end of the plug-in's block. Failure returns two empty parts, which the fixture notices by the
// empty trailer.
ComponentState componentState (juce::AudioPluginInstance& plugin)
{
    const auto saved = hostState (plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    // Nine bytes is the smallest complete block, and it keeps the four-byte length read at offset
    // 4 inside the data.
    if (component.getSize() < 9)
        return {};

    // JUCE's binary XML is a four-byte marker, a four-byte little-endian text length, the text and
    // a closing zero byte. A text of 300 bytes therefore gives 4 + 4 + 300 + 1 = 309.
    const auto pluginSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4));
    if (pluginSize > component.getSize())
        return {};
    return { juce::MemoryBlock (component.getData(), pluginSize),
             juce::MemoryBlock (juce::addBytesToPointer (component.getData(), pluginSize), component.getSize() - pluginSize) };
}

// The reverse of componentState, except that the block's length is not checked, so empty or
// truncated blocks can be put in front of the trailer.
void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginBlock,
                            const juce::MemoryBlock& trailer, bool deliverMessages = true)
{
    auto component = pluginBlock;
    component.append (trailer.getData(), trailer.getSize());
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary (xml, saved);
    restoreHostState (plugin, saved, deliverMessages);
}

std::unique_ptr<juce::XmlElement> pluginXml (const juce::MemoryBlock& pluginBlock)
{
    return juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize());
}

juce::MemoryBlock pluginBlockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Tests edit the parsed xml and leave saved as it was, so the original block and trailer remain
// available for rebuilding a state.
class Vst3PluginState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = HostHarness::load (Format::vst3);
        ASSERT_NE (plugin, nullptr);
        saved = componentState (*plugin);
        ASSERT_GT (saved.trailer.getSize(), 0u);
        xml = pluginXml (saved.pluginBlock);
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getTagName(), "op");
    }

    // Writes the text as the state stores it, not a normalised value; an id that matches no PARAM
    // changes nothing.
    void setValueText (const juce::String& id, const juce::String& text)
    {
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", text);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    ComponentState saved;
    std::unique_ptr<juce::XmlElement> xml;
};
} // namespace

TEST_F (Vst3PluginState, PresetNameTravelsWithTheState)
{
    // Checked separately because getStringAttribute also returns an empty string for a missing
    // attribute.
    EXPECT_TRUE (xml->hasAttribute ("presetName"));
    EXPECT_EQ (xml->getStringAttribute ("presetName"), juce::String());

    xml->setAttribute ("presetName", "Vocal Plate");
    setValueText ("Time", "5");
    restoreComponentState (*plugin, pluginBlockOf (*xml), saved.trailer);

    auto fresh = HostHarness::load (Format::vst3);
    ASSERT_NE (fresh, nullptr);
    // A second trip, using the state the first instance saves itself, so the name must survive
    // both loading and saving. The stored Time of 5 reads back as 5/6 normalised.
    restoreHostState (*fresh, hostState (*plugin));
    const auto restored = pluginXml (componentState (*fresh).pluginBlock);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("presetName"), "Vocal Plate");
    EXPECT_EQ (HostHarness::parameter (*fresh, "Time").getValue(), 5.0f / 6.0f);
}

TEST_F (Vst3PluginState, UnreadableOrHostileStatesChangeNothing)
{
    HostHarness::parameter (*plugin, "Drive").setValueNotifyingHost (0.5f);
    HostHarness::pumpMessages (10);
    const auto before = parameterValues (*plugin);

    auto otherRoot = *xml;
    otherRoot.setTagName ("plugin");
    // In order: nothing before the trailer, eight bytes without a valid header, well-formed XML
    // under the wrong root, and a half block whose header still announces the full length, so its
    // text runs on into the trailer.
    const juce::MemoryBlock cases[] = {
        {},
        juce::MemoryBlock ("garbage!", 8),
        pluginBlockOf (otherRoot),
        juce::MemoryBlock (saved.pluginBlock.getData(), saved.pluginBlock.getSize() / 2),
    };
    for (const auto& block : cases)
    {
        restoreComponentState (*plugin, block, saved.trailer);
        EXPECT_EQ (parameterValues (*plugin), before);
    }

    // A value that is not a number leaves that parameter as it was.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        param->setAttribute ("value", param->getStringAttribute ("id") == "Modulate" ? "0" : "nan");
    // Modulate gets a readable 0 as a control: its change shows that the state was accepted, so
    // the others kept their values because of their own text.
    restoreComponentState (*plugin, pluginBlockOf (*xml), saved.trailer);
    const auto after = parameterValues (*plugin);
    for (int i = 0; i < (int) after.size(); ++i)
    {
        const auto name = plugin->getParameters()[i]->getName (64);
        EXPECT_EQ (after[(size_t) i], name == "Modulate" ? 0.0f : before[(size_t) i]) << name;
    }
}

// A seeded run of damaged plug-in blocks behind an intact wrapper trailer.
TEST_F (Vst3PluginState, RandomlyDamagedStatesNeverLeaveARange)
{
    juce::Random random (20240612);
    const auto* original = static_cast<const char*> (saved.pluginBlock.getData());
    const auto size = (int) saved.pluginBlock.getSize();

    for (int run = 0; run < 20000; ++run)
    {
        // Half the runs keep the full length; the rest cut it anywhere from 0 to size bytes.
        juce::MemoryBlock block (original, (size_t) (random.nextBool() ? size : random.nextInt (size + 1)));
        // Overwrites up to five bytes, possibly the same one twice. The size check comes first
        // because nextInt needs a range above zero.
        for (int n = random.nextInt (6); --n >= 0 && block.getSize() > 0;)
            static_cast<char*> (block.getData())[random.nextInt ((int) block.getSize())] = (char) random.nextInt (256);

        // The same instance takes every run, so a failure may depend on what earlier runs left
        // behind; the fixed seed repeats the whole sequence.
        restoreComponentState (*plugin, block, saved.trailer, false);
        for (auto value : parameterValues (*plugin))
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << "run " << run;
    }

    // Still saves a readable state afterwards.
    EXPECT_NE (pluginXml (componentState (*plugin).pluginBlock), nullptr);
}
