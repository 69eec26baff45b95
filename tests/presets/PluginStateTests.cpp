/*
 * Tests saving and restoring the whole plug-in state: the block's byte layout, the parameters and
 * the current preset name. A test usually saves a block or builds one from a fresh instance's XML,
 * restores it into a processor and compares raw values and preset name. Blocks that can't be read
 * must leave both as they were. The fixture's folders are set up before a processor is made, since
 * constructing one touches the user preset folder.
 */
#include "StateBlocks.h"
#include "TempPresetFolders.h"

#include "plugin/OrvexPlateProcessor.h"

#include <optional>

namespace
{
// The processor holds megabytes by value: always on the heap.
class PluginStateTest : public TempPresetFolders
{
protected:
    std::unique_ptr<OrvexPlateProcessor> processor;

    void SetUp() override
    {
        TempPresetFolders::SetUp();
        processor = std::make_unique<OrvexPlateProcessor>();
    }

    ParameterValues values() const { return rawValues (processor->parameters); }
    juce::String presetName() const { return processor->presetManager.getCurrentPresetName(); }

    // The state of a fresh instance, as XML, for making variants of it.
    std::unique_ptr<juce::XmlElement> freshStateXml()
    {
        // Uses an instance of its own, so the XML holds defaults and an empty preset name whatever
        // the test has done to the main processor.
        const auto fresh = std::make_unique<OrvexPlateProcessor>();
        const auto block = savedState (*fresh);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    }
};
} // namespace

TEST_F (PluginStateTest, RoundTripIntoAFreshInstance)
{
    setValues (processor->parameters, unusualValues());
    // Quotes, markup characters and a tab all need escaping to survive as an XML attribute, so
    // this name would come back changed if any were written as they are.
    processor->presetManager.setCurrentPresetName ("Rock & Roll <Live> \"#1\"\ttabbed");
    const auto block = savedState (*processor);

    const auto other = std::make_unique<OrvexPlateProcessor>();
    restore (*other, block);
    EXPECT_EQ (rawValues (other->parameters), values());
    EXPECT_EQ (other->presetManager.getCurrentPresetName(), "Rock & Roll <Live> \"#1\"\ttabbed");

    // Restored state saves the same again.
    EXPECT_EQ (savedState (*other), block);
}

TEST_F (PluginStateTest, BlockLayoutOfAFreshInstance)
{
    const auto block = savedState (*processor);
    // Guards the reads and the unsigned subtraction below. The nine bytes are a four-byte marker,
    // a four-byte text length and the closing zero.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (block.getSize() - 9));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "op");
    // The attribute must be there even when the name is empty: restoring an empty name clears the
    // current one, while a missing attribute keeps it.
    EXPECT_TRUE (xml->hasAttribute ("presetName"));
    EXPECT_EQ (xml->getStringAttribute ("presetName"), juce::String());

    juce::StringArray ids;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        ids.add (param->getStringAttribute ("id"));
        // The comparison is exact, so the saved text must carry enough digits to give back the
        // same float.
        EXPECT_EQ (static_cast<float> (param->getDoubleAttribute ("value")), processor->parameters.getRawParameterValue (ids.strings.getLast())->load());
    }
    ids.sort (false);
    auto expected = parameterIds (*processor);
    expected.sort (false);
    EXPECT_EQ (ids, expected);

    // Saving does not put the name into the live tree.
    EXPECT_FALSE (processor->parameters.state.hasProperty ("presetName"));
}

TEST_F (PluginStateTest, UnreadableBlocksChangeNothing)
{
    setValues (processor->parameters, unusualValues());
    processor->presetManager.setCurrentPresetName ("Kept");
    const auto before = values();

    // Good XML with default values under a wrong root tag. If it were accepted, the unusual values
    // set above would be lost.
    auto other = freshStateXml();
    other->setTagName ("plugin");
    auto valid = savedState (*processor);
    auto wrongMarker = valid;
    static_cast<char*> (wrongMarker.getData())[0] ^= 1;
    // Opens 100000 elements and closes none, which would make a parser that recurses per element
    // use a great deal of stack.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    // Ends on the first byte of a four-byte character, with no zero after it.
    auto endsInCharacter = stateBlock ("<op presetName=\"x\xf0");
    endsInCharacter.setSize (endsInCharacter.getSize() - 1);

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        { "empty", {} },
        { "three bytes", juce::MemoryBlock ("VC2", 3) },
        { "marker only", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong marker", wrongMarker },
        { "zero length", stateBlock (std::string()) },
        { "not XML", stateBlock ("Plate=3") },
        { "cut off XML", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "other root", stateBlock (*other) },
        { "ends inside a character", endsInCharacter },
        { "random bytes", juce::MemoryBlock ("\x56\x43\x32\x21\xff\xff\xff\x7f\xf0\x9f", 10) },
        // Inputs the framework's XML parser is not safe with.
        { "unclosed character reference", stateBlock ("<op presetName=\"&#x") },
        { "deep nesting", stateBlock ("<op>" + nested) },
        { "not UTF-8", stateBlock ("<op presetName=\"\xc3\x28\"/>") },
        { "processing instruction before text", stateBlock ("<op>\r\n<?x v=\"1\"?>\r0dt") }, // parser never returned
    };
    // Nothing is reset between cases, so a block that does change something can also fail the
    // cases after it. Look at the first one reported.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restore (*processor, c.block);
        EXPECT_EQ (values(), before);
        EXPECT_EQ (presetName(), "Kept");
    }
    // The size claims 100 bytes but there is no data, so the pointer has to be checked before
    // anything is read.
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (values(), before);
}

TEST_F (PluginStateTest, PresetNameAttributeKeptClearedOrReplaced)
{
    setValue (processor->parameters, "Drive", 20.0f);
    auto xml = freshStateXml();

    const struct
    {
        const char* what;
        // Optional because a missing attribute and an empty one mean different things: the first
        // keeps the current name, the second clears it.
        std::optional<juce::String> attribute;
        juce::String expected;
    } cases[] = {
        { "missing keeps", std::nullopt, "Kept" },
        { "empty clears", juce::String(), "" },
        { "given replaces", juce::String ("Vocal Plate"), "Vocal Plate" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->presetManager.setCurrentPresetName ("Kept");
        // Drive starts away from the 1 held by the document, so the last check proves that the
        // parameters were restored even when the name is kept.
        setValue (processor->parameters, "Drive", 20.0f);
        // The same XML serves each case, so the attribute left by the case before has to go first.
        xml->removeAttribute ("presetName");
        if (c.attribute)
            xml->setAttribute ("presetName", *c.attribute);

        restore (*processor, stateBlock (*xml));
        EXPECT_EQ (presetName(), c.expected);
        EXPECT_EQ (processor->parameters.getRawParameterValue ("Drive")->load(), 1.0f); // parameters restored
    }
}

TEST_F (PluginStateTest, RootTagCaseIsIgnoredAndTheLiveTreeKeepsItsType)
{
    auto xml = freshStateXml();
    // Differs from the saved tag "op" only in case. The block must load, but the live tree must
    // not take over this spelling, because its type becomes the root tag of the next save.
    xml->setTagName ("OP");
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "Time")
            param->setAttribute ("value", 6);

    restore (*processor, stateBlock (*xml));
    EXPECT_EQ (processor->parameters.getRawParameterValue ("Time")->load(), 6.0f);
    EXPECT_EQ (processor->parameters.state.getType(), parameterTreeType);

    // ...so the next saved state is still readable.
    const auto block = savedState (*processor);
    // A second instance does the reading, so matching values can only have come from the block.
    const auto other = std::make_unique<OrvexPlateProcessor>();
    restore (*other, block);
    EXPECT_EQ (rawValues (other->parameters), values());
}
