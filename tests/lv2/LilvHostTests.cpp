// The built LV2 bundle as a lilv-based host (jalv, Ardour, Carla...) sees and drives it:
// parameters set by patch messages, values read back by patch:Get and after a restore,
// factory presets applied through lilv's state API, and the description's labels.

#include "LilvHost.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace
{
// Energy of both channels between two times, in seconds.
double energy (const std::vector<float>& left, const std::vector<float>& right, double from, double to)
{
    double sum = 0.0;
    const auto end = std::min (left.size(), (size_t) (to * LilvHost::sampleRate));
    for (auto i = (size_t) (from * LilvHost::sampleRate); i < end; ++i)
        sum += (double) left[i] * left[i] + (double) right[i] * right[i];
    return sum;
}

// Plays an impulse followed by `seconds` of silence through the plug-in.
std::pair<std::vector<float>, std::vector<float>> impulseResponse (LilvHost& host, double seconds)
{
    std::vector<float> left ((size_t) (seconds * LilvHost::sampleRate), 0.0f), right = left;
    left[0] = right[0] = 1.0f;
    host.process (left, right);
    return { left, right };
}

// The PARAM id/value pairs of a preset file.
std::map<std::string, float> presetFileValues (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    const auto content = text.str();
    std::map<std::string, float> values;
    const std::regex param ("<PARAM id=\"([^\"]+)\" value=\"([^\"]+)\"");
    for (std::sregex_iterator it (content.begin(), content.end(), param), end; it != end; ++it)
        values[(*it)[1]] = std::stof ((*it)[2]);
    return values;
}

class LilvHostTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (host.loaded()) << "cannot instantiate " ORVEX_LV2_URI " from " ORVEX_LV2_BUNDLE; }

    // Runs one silent block, so that queued messages are sent and replies gathered.
    void runSilence()
    {
        std::vector<float> left (LilvHost::maxBlock, 0.0f), right = left;
        host.run (left.data(), right.data(), LilvHost::maxBlock);
    }

    LilvNode* uri (const char* text) { return nodes.emplace_back (lilv_new_uri (host.world(), text), &lilv_node_free).get(); }

    LilvHost host { ORVEX_LV2_BUNDLE, ORVEX_LV2_URI };
    std::vector<std::unique_ptr<LilvNode, void (*) (LilvNode*)>> nodes;
};

TEST_F (LilvHostTest, ReverbHeardAndMixSetByPatchMessages)
{
    host.set ("Mix", 1.0f);
    host.set ("Pre Delay", 0.0f);
    impulseResponse (host, 3.0); // the plate loads while audio flows
    const auto [wetLeft, wetRight] = impulseResponse (host, 1.5);
    const auto tail = energy (wetLeft, wetRight, 0.1, 1.5);
    EXPECT_GT (tail, 1.0e-3) << "no reverb tail after an impulse at full Mix";

    host.set ("Mix", 0.0f);
    impulseResponse (host, 2.0); // the old tail dies away
    const auto [dryLeft, dryRight] = impulseResponse (host, 1.5);
    EXPECT_GT (energy (dryLeft, dryRight, 0.0, 0.01), 0.5) << "the dry impulse passes";
    EXPECT_LT (energy (dryLeft, dryRight, 0.1, 1.5), tail * 1.0e-4) << "Mix 0 still sounds of reverb";
}

// patch:Get with no property gets every parameter, with a property that one; the values are
// the plain ones of the description, a switch reads as it was taken and a Time between its
// steps as it was set.
TEST_F (LilvHostTest, PatchGetReportsValuesAsTaken)
{
    host.get();
    runSilence();
    const std::map<std::string, float> defaults { { "Bypass", 0.0f }, { "Input Gain", 0.0f }, { "Output Gain", 0.0f },
                                                  { "Time", 2.0f }, { "Mix", 0.3f }, { "Plate", 2.0f }, { "Width", 1.0f },
                                                  { "Pre Delay", 2.8f }, { "Lowpass", 20000.0f }, { "Highpass", 20.0f },
                                                  { "Modulate", 1.0f }, { "Drive", 1.0f } };
    ASSERT_EQ (host.reported.size(), defaults.size());
    for (const auto& [name, value] : defaults)
        EXPECT_NEAR (host.reported[name], value, 1.0e-3f * std::max (1.0f, std::abs (value))) << name;

    host.reported.clear();
    host.set ("Time", 3.4f);
    host.setSwitch ("Modulate", false);
    host.get ("Modulate");
    host.get ("Time");
    runSilence();
    EXPECT_EQ (host.reported.count ("Time"), 1u);
    EXPECT_NEAR (host.reported["Time"], 3.4f, 1.0e-5f);
    EXPECT_EQ (host.reported["Modulate"], 0.0f);
}

// A host saves the state through lilv, changes a value and restores: from the next run the
// plug-in reports every restored value, and the sound follows.
TEST_F (LilvHostTest, RestoredStateReportedToTheHost)
{
    host.set ("Pre Delay", 123.0f);
    host.set ("Plate", 4.0f);
    host.setSwitch ("Modulate", false);
    runSilence();

    auto* state = lilv_state_new_from_instance (host.plugin(), host.lv2Instance(), host.uridMap(), nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features());
    ASSERT_NE (state, nullptr);

    host.set ("Pre Delay", 400.0f);
    host.set ("Plate", 0.0f);
    host.setSwitch ("Modulate", true);
    runSilence();
    host.reported.clear();

    lilv_state_restore (state, host.lv2Instance(), nullptr, nullptr, 0, host.features());
    runSilence();
    lilv_state_free (state);

    EXPECT_EQ (host.reported.size(), 12u);
    EXPECT_NEAR (host.reported["Pre Delay"], 123.0f, 1.0e-3f);
    EXPECT_EQ (host.reported["Plate"], 4.0f);
    EXPECT_EQ (host.reported["Modulate"], 0.0f);
}

// Every factory preset is listed with its name (and its category as a bank), and applying one
// through lilv's state API gives the plug-in the preset file's values.
TEST_F (LilvHostTest, FactoryPresetsListedAndApplied)
{
    const auto* label = uri ("http://www.w3.org/2000/01/rdf-schema#label");
    const auto* bank = uri (LV2_PRESETS__bank);
    std::map<std::string, const LilvNode*> presetsByName;
    std::set<std::string> banks;

    auto* presets = lilv_plugin_get_related (host.plugin(), uri (LV2_PRESETS__Preset));
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (host.world(), preset);
        auto* name = lilv_world_get (host.world(), preset, label, nullptr);
        ASSERT_NE (name, nullptr) << lilv_node_as_uri (preset);
        const std::string text = lilv_node_as_string (name);
        EXPECT_FALSE (text.empty()) << lilv_node_as_uri (preset);
        EXPECT_TRUE (presetsByName.emplace (text, preset).second) << "two presets called " << text;
        lilv_node_free (name);
        if (auto* presetBank = lilv_world_get (host.world(), preset, bank, nullptr))
        {
            if (auto* bankName = lilv_world_get (host.world(), presetBank, label, nullptr))
            {
                banks.insert (lilv_node_as_string (bankName));
                lilv_node_free (bankName);
            }
            lilv_node_free (presetBank);
        }
    }

    EXPECT_EQ (presetsByName.size(), 24u);
    EXPECT_EQ (presetsByName.count ("INITIALIZE"), 0u);
    EXPECT_EQ (banks, (std::set<std::string> { "Ambient", "Drums", "Guitars", "Keys", "Vocals" }));

    const std::pair<const char*, const char*> cases[] = { { "Dark Plate", "Dark Plate.preset" },
                                                          { "Lead Vocal", "Vocals/Lead Vocal.preset" } };
    for (const auto& [name, file] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (presetsByName.count (name), 1u);
        auto* state = lilv_state_new_from_world (host.world(), host.uridMap(), presetsByName[name]);
        ASSERT_NE (state, nullptr);
        EXPECT_STREQ (lilv_state_get_label (state), name);
        host.reported.clear();
        lilv_state_restore (state, host.lv2Instance(), nullptr, nullptr, 0, host.features());
        lilv_state_free (state);
        runSilence();

        const auto expected = presetFileValues (std::string (ORVEX_FACTORY_PRESETS) + "/" + file);
        ASSERT_EQ (expected.size(), 12u);
        for (const auto& [parameter, value] : expected)
            EXPECT_NEAR (host.reported[parameter], value, 1.0e-3f * std::max (1.0f, std::abs (value))) << parameter;
    }
    lilv_nodes_free (presets);
}

// What a generic host shows: the plug-in under reverbs, the steps of Time and Plate by name,
// Time a continuous control (neither whole numbers nor an enumeration) across its steps,
// units where the value has one.
TEST_F (LilvHostTest, DescriptionNamesStepsAndUnits)
{
    const auto* scalePoint = uri (LV2_CORE__scalePoint);
    const auto* label = uri ("http://www.w3.org/2000/01/rdf-schema#label");
    const auto* value = uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
    const auto* unit = uri ("http://lv2plug.in/ns/extensions/units#unit");

    EXPECT_STREQ (lilv_node_as_string (lilv_plugin_class_get_label (lilv_plugin_get_class (host.plugin()))), "Reverb Plugin");

    std::map<std::string, std::string> uriOf;
    for (const auto& [parameterUri, name] : host.namesByUri)
        uriOf[name] = parameterUri;
    ASSERT_EQ (uriOf.size(), 12u);

    const auto stepsOf = [&] (const std::string& name)
    {
        std::map<float, std::string> steps;
        auto* points = lilv_world_find_nodes (host.world(), uri (uriOf[name].c_str()), scalePoint, nullptr);
        LILV_FOREACH (nodes, i, points)
        {
            auto* pointLabel = lilv_world_get (host.world(), lilv_nodes_get (points, i), label, nullptr);
            auto* pointValue = lilv_world_get (host.world(), lilv_nodes_get (points, i), value, nullptr);
            if (pointLabel != nullptr && pointValue != nullptr)
                steps[lilv_node_as_float (pointValue)] = lilv_node_as_string (pointLabel);
            lilv_node_free (pointLabel);
            lilv_node_free (pointValue);
        }
        lilv_nodes_free (points);
        return steps;
    };
    EXPECT_EQ (stepsOf ("Time"), (std::map<float, std::string> { { 0.0f, "1 s" }, { 1.0f, "2 s" }, { 2.0f, "2.5 s" }, { 3.0f, "3 s" },
                                                                 { 4.0f, "4 s" }, { 5.0f, "6 s" }, { 6.0f, "8 s" } }));
    const auto* portProperty = uri (LV2_CORE__portProperty);
    for (const auto* property : { LV2_CORE__integer, LV2_CORE__enumeration })
        EXPECT_FALSE (lilv_world_ask (host.world(), uri (uriOf["Time"].c_str()), portProperty, uri (property))) << property;
    const auto bound = [&] (const char* which)
    {
        auto* found = lilv_world_get (host.world(), uri (uriOf["Time"].c_str()), uri (which), nullptr);
        const auto value = found != nullptr ? lilv_node_as_float (found) : -1.0f;
        lilv_node_free (found);
        return value;
    };
    EXPECT_EQ (bound (LV2_CORE__minimum), 0.0f);
    EXPECT_EQ (bound (LV2_CORE__maximum), 6.0f);
    EXPECT_EQ (stepsOf ("Plate").size(), 5u);
    EXPECT_EQ (stepsOf ("Plate")[2.0f], "EMT");
    EXPECT_EQ (stepsOf ("Modulate"), (std::map<float, std::string> { { 0.0f, "Off" }, { 1.0f, "On" } }));

    const std::pair<const char*, const char*> units[] = { { "Input Gain", "db" }, { "Pre Delay", "ms" }, { "Lowpass", "hz" },
                                                          { "Mix", "coef" }, { "Time", nullptr }, { "Plate", nullptr } };
    for (const auto& [name, expected] : units)
    {
        auto* found = lilv_world_get (host.world(), uri (uriOf[name].c_str()), unit, nullptr);
        EXPECT_EQ (found != nullptr ? std::string (lilv_node_as_uri (found)) : std::string(),
                   expected != nullptr ? std::string ("http://lv2plug.in/ns/extensions/units#") + expected : std::string())
            << name;
        lilv_node_free (found);
    }
}
} // namespace
