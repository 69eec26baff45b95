#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A minimal LV2 host on lilv, the library LV2 hosts use: loads one bundle, instantiates
// the plug-in, connects its ports, and talks to it through patch messages on its atom
// ports as generic hosts do. Parameters are named by their rdfs:label.
class LilvHost
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int maxBlock = 512;

    LilvHost (const std::string& bundleFolder, const std::string& pluginUri);
    ~LilvHost();

    bool loaded() const { return instance != nullptr; }
    LilvWorld* world() const { return worldPtr; }
    const LilvPlugin* plugin() const { return pluginPtr; }
    LilvInstance* lv2Instance() const { return instance; }
    LV2_URID map (const char* uri);
    LV2_URID_Map* uridMap() { return &mapFeature; }
    const LV2_Feature* const* features() const { return featureList.data(); }

    // Queued for the next run(): patch:Set of a parameter (atom:Float, or atom:Bool for a
    // switch), and patch:Get of one parameter or (empty name) of all of them.
    void set (const std::string& name, float value);
    void setSwitch (const std::string& name, bool on);
    void get (const std::string& name = {});

    // Runs `frames` frames (at most maxBlock) of stereo audio in place, sending the queued
    // messages; the values the plug-in reports as patch:Set are gathered in reported.
    void run (float* left, float* right, int frames);

    // Runs a whole signal through in blocks.
    void process (std::vector<float>& left, std::vector<float>& right);

    std::map<std::string, float> reported;
    std::map<std::string, std::string> namesByUri; // parameter URI -> label

private:
    template <typename WriteValue>
    void patchSet (const std::string& name, WriteValue&& value);

    static LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri);
    static const char* unmapUri (LV2_URID_Unmap_Handle, LV2_URID urid);
    void readOutput();

    LilvWorld* worldPtr = nullptr;
    const LilvPlugin* pluginPtr = nullptr;
    LilvInstance* instance = nullptr;

    std::map<std::string, LV2_URID> uris;
    std::vector<std::string> uriNames;
    LV2_URID_Map mapFeature { this, mapUri };
    LV2_URID_Unmap unmapFeature { this, unmapUri };
    int32_t maxBlockOption = maxBlock;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStore;
    std::vector<const LV2_Feature*> featureList;

    std::map<std::string, LV2_URID> parameterUrids; // label -> URID
    std::vector<uint8_t> inputBuffer, outputBuffer;
    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame sequenceFrame {};
    std::vector<float> controls;
};
