// The built plug-in as a host runs it, through lilv (the same hosting code for every plug-in).
//
//   plugin_bench cpu <bundle> [seconds]
//       Ours (EMT 8 s, Mix 50 %) against Debian's dragonfly-reverb-lv2 plate (algorithm at its
//       default, Nested; decay 8 s; the rest at defaults), both in this process, over the same
//       stereo noise at 48 kHz in 256-sample blocks, alternating every 16,384 samples. Measures
//       the thread CPU time inside the run calls, and each one's start-up (instantiate and
//       activate, then the first block) as process CPU time, which counts decoding threads.
//   plugin_bench startup <bundle> [rate]
//       Only the start-ups of the first: at 48 kHz or the rate given (a fresh process each).
//   plugin_bench idle <bundle> [seconds]
//       Ours at EMT 8 s: 1 s of noise, 20 s for the tail to die, then the process CPU time of
//       `seconds` (default 160) of exact silence against that of the same stretch of noise
//       on a second instance, in alternating chunks, 256-sample blocks; then the process CPU
//       time of 5 s of wall time in which the host calls nothing.
//   plugin_bench memory <bundle>
//       VmRSS with 1, 2 and 8 instances of ours, each activated at 48 kHz and run for a block;
//       and the time to instantiate and activate each further instance.
#include "bench/support/Measures.h"
#include "tests/lv2/WritableParameters.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/patch/patch.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace bench;

// The host's rate: 48 kHz, or as `startup` is told.
double rate = 48000.0;
constexpr const char* oursUri = "https://quillmar.audio/plugins/orvex-plate";
constexpr const char* peerUri = "urn:dragonfly:plate";
// Where Debian's dragonfly-reverb-lv2 installs the peer plate.
constexpr const char* peerBundle = "/usr/lib/lv2/DragonflyPlateReverb.lv2";

// The features every plug-in here asks for: URIDs, options with the block lengths, bounded blocks.
struct Host
{
    std::vector<std::string> uris;
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                          auto& list = static_cast<Host*> (h)->uris;
                          for (size_t i = 0; i < list.size(); ++i)
                              if (list[i] == uri)
                                  return (LV2_URID) i + 1;
                          list.emplace_back (uri);
                          return (LV2_URID) list.size();
                      } };
    int32_t maxBlock = 4096, minBlock = 1, nominalBlock = 256;
    float sampleRate = (float) rate;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // Work is done at once, on the calling thread (a plug-in that asks for the worker
    // schedules nothing while its controls stay put).
    LilvInstance* working = nullptr;
    LV2_Worker_Schedule schedule { this, [] (LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
                                      auto* host = static_cast<Host*> (h);
                                      if (host->working == nullptr)
                                          return LV2_WORKER_ERR_UNKNOWN;
                                      auto* worker = static_cast<const LV2_Worker_Interface*> (
                                          lilv_instance_get_extension_data (host->working, LV2_WORKER__interface));
                                      if (worker == nullptr || worker->work == nullptr)
                                          return LV2_WORKER_ERR_UNKNOWN;
                                      auto respond = [] (LV2_Worker_Respond_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; };
                                      return worker->work (lilv_instance_get_handle (host->working), respond, nullptr, size, data);
                                  } };
    LV2_Feature workerFeature { LV2_WORKER__schedule, &schedule };
    const LV2_Feature* features[5] { &mapFeature, &optionsFeature, &bounded, &workerFeature, nullptr };

    explicit Host (int blockSize)
    {
        nominalBlock = blockSize;
        const LV2_URID intType = urid (LV2_ATOM__Int), floatType = urid (LV2_ATOM__Float);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &nominalBlock },
            { LV2_OPTIONS_INSTANCE, 0, urid ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float), floatType, &sampleRate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        optionsFeature.data = options.data();
    }

    LV2_URID urid (const char* uri) { return map.map (map.handle, uri); }
};

// One plug-in instance with every port connected: stereo audio in and out, controls at
// their defaults unless set, atom ports with empty sequences. A setting names a control
// port by its symbol or a parameter the plug-in takes as patch:Set messages (ours) by its
// label; the messages go with the first block.
struct Instance
{
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<std::vector<uint8_t>> atomIn, atomOut;
    LV2_URID sequenceType = 0, chunkType = 0;
    Host* owner = nullptr;
    std::vector<std::pair<LV2_URID, float>> patches; // parameter, value: sent with the next block

    Instance (LilvWorld* world, const LilvPlugin* plugin, Host& host, int blockSize,
              const std::vector<std::pair<std::string, float>>& settings)
    {
        instance = lilv_plugin_instantiate (plugin, rate, host.features);
        if (instance == nullptr)
            return;
        sequenceType = host.urid (LV2_ATOM__Sequence);
        chunkType = host.urid (LV2_ATOM__Chunk);
        owner = &host;
        for (const auto& [name, uri] : writableParameters (world, plugin))
            for (const auto& [setting, v] : settings)
                if (setting == name)
                    patches.push_back ({ host.urid (uri.c_str()), v });
        LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
        LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
        LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);

        const uint32_t ports = lilv_plugin_get_num_ports (plugin);
        controls.assign (ports, 0.0f);
        audioIn.reserve (ports);
        audioOut.reserve (ports);
        atomIn.reserve (ports);
        atomOut.reserve (ports);
        for (uint32_t p = 0; p < ports; ++p)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
            const bool input = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                auto& list = input ? audioIn : audioOut;
                list.emplace_back ((size_t) blockSize, 0.0f);
                lilv_instance_connect_port (instance, p, list.back().data());
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                auto& list = input ? atomIn : atomOut;
                list.emplace_back (65536, 0);
                lilv_instance_connect_port (instance, p, list.back().data());
            }
            else
            {
                LilvNode* value = nullptr;
                lilv_port_get_range (plugin, port, &value, nullptr, nullptr);
                controls[p] = value != nullptr ? lilv_node_as_float (value) : 0.0f;
                lilv_node_free (value);
                const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                for (const auto& [name, v] : settings)
                    if (symbol == name)
                        controls[p] = v;
                lilv_instance_connect_port (instance, p, &controls[p]);
            }
        }
        for (auto* node : { audioClass, controlClass, atomClass, inputClass })
            lilv_node_free (node);
        host.working = instance;
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    void run (const float* left, const float* right, int n)
    {
        std::copy_n (left, n, audioIn[0].data());
        std::copy_n (audioIn.size() > 1 ? right : left, n, audioIn[audioIn.size() > 1 ? 1 : 0].data());
        for (auto& a : atomIn)
        {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (a.data());
            seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
            seq->atom.type = sequenceType;
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
        if (! patches.empty() && ! atomIn.empty())
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &owner->map);
            lv2_atom_forge_set_buffer (&forge, atomIn[0].data(), atomIn[0].size());
            LV2_Atom_Forge_Frame sequence, object;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            for (const auto& [parameter, value] : patches)
            {
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, owner->urid (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, owner->urid (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, parameter);
                lv2_atom_forge_key (&forge, owner->urid (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &object);
            }
            lv2_atom_forge_pop (&forge, &sequence);
            patches.clear();
        }
        for (auto& a : atomOut)
        {
            auto* atom = reinterpret_cast<LV2_Atom*> (a.data());
            atom->size = (uint32_t) (a.size() - sizeof (LV2_Atom));
            atom->type = chunkType;
        }
        lilv_instance_run (instance, (uint32_t) n);
    }
};

const LilvPlugin* findPlugin (LilvWorld* world, const char* uri)
{
    LilvNode* node = lilv_new_uri (world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    lilv_node_free (node);
    if (plugin == nullptr)
        std::fprintf (stderr, "plug-in %s not found\n", uri);
    return plugin;
}

// Our parameters by their labels, the peer's controls by their symbols (plain values).
const std::vector<std::pair<std::string, float>> oursSettings { { "Plate", 2.0f }, { "Time", 6.0f }, { "Mix", 0.5f } };
const std::vector<std::pair<std::string, float>> peerSettings { { "decay", 8.0f } };

// Ours and the peer instantiated, activated and run for a block each, the start-up of each
// printed: the first instances of the process.
bool startUp (LilvWorld* world, Host& host, int block, const std::vector<float>& left, const std::vector<float>& right,
              std::unique_ptr<Instance> (&instances)[2])
{
    const LilvPlugin* plugins[2] = { findPlugin (world, oursUri), findPlugin (world, peerUri) };
    if (plugins[0] == nullptr || plugins[1] == nullptr)
        return false;
    const char* names[2] = { "ours", "dragonfly plate" };
    for (int k = 0; k < 2; ++k)
    {
        const double wall = wallMicroseconds(), process = processMicroseconds();
        instances[k] = std::make_unique<Instance> (world, plugins[k], host, block, k == 0 ? oursSettings : peerSettings);
        if (instances[k]->instance == nullptr)
            return false;
        const double startCpu = processMicroseconds() - process, startWall = wallMicroseconds() - wall;
        const double firstBlock = processMicroseconds();
        instances[k]->run (left.data(), right.data(), block);
        const double firstBlockCpu = processMicroseconds() - firstBlock;
        // Ours decodes a selection made in the first block (the controls' values) on its
        // loader thread: the process's CPU half a second later counts that too.
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        instances[k]->run (left.data(), right.data(), block);
        std::printf ("start-up at %.1f kHz %-16s instantiate + activate: %7.1f ms CPU (%7.1f ms wall); first block %6.2f ms CPU; "
                     "all of it with the selection decoded %7.1f ms CPU\n",
                     rate / 1000.0, names[k], startCpu / 1000.0, startWall / 1000.0, firstBlockCpu / 1000.0,
                     (processMicroseconds() - process) / 1000.0);
    }
    return true;
}

int startup (LilvWorld* world)
{
    constexpr int block = 256;
    Host host (block);
    const auto left = noise (block, 1), right = noise (block, 2);
    std::unique_ptr<Instance> instances[2];
    return startUp (world, host, block, left, right, instances) ? 0 : 1;
}

int cpu (LilvWorld* world, double seconds)
{
    constexpr int block = 256;
    Host host (block);
    const auto left = noise (1 << 20, 1), right = noise (1 << 20, 2);
    std::unique_ptr<Instance> instances[2];
    if (! startUp (world, host, block, left, right, instances))
        return 1;

    constexpr size_t chunk = 16384;
    const auto total = (size_t) (seconds * rate);
    double spent[2] = {};
    // Thread time inside the run calls, and the whole process's time over each one's chunks
    // (which counts work a plug-in moves to threads of its own).
    std::vector<double> ratios;
    double processSpent[2] = {};
    for (size_t position = 0; position < total; position += chunk)
    {
        double chunkTime[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            const double processStart = processMicroseconds();
            for (size_t done = 0; done < chunk; done += block)
            {
                const size_t at = (position + done) % (left.size() - block);
                const double start = threadMicroseconds();
                instances[k]->run (left.data() + at, right.data() + at, block);
                chunkTime[k] += threadMicroseconds() - start;
            }
            processSpent[k] += processMicroseconds() - processStart;
        }
        spent[0] += chunkTime[0];
        spent[1] += chunkTime[1];
        ratios.push_back (chunkTime[0] / chunkTime[1]);
    }
    std::sort (ratios.begin(), ratios.end());
    const double audio = (double) ((total + chunk - 1) / chunk * chunk) / rate;
    std::printf ("%.0f s of stereo noise, 256-sample blocks at 48 kHz, thread CPU time in the run calls:\n"
                 "  ours %.3f s (%.2f %% of a core), dragonfly plate %.3f s (%.2f %%): ours / peer %.2fx "
                 "(median over alternating pairs %.2fx)\n"
                 "  whole process over each one's chunks: ours %.3f s, dragonfly plate %.3f s: ours / peer %.2fx (target <= 2.0x)\n",
                 audio, spent[0] * 1.0e-6, 100.0 * spent[0] * 1.0e-6 / audio, spent[1] * 1.0e-6,
                 100.0 * spent[1] * 1.0e-6 / audio, spent[0] / spent[1], ratios[ratios.size() / 2],
                 processSpent[0] * 1.0e-6, processSpent[1] * 1.0e-6, processSpent[0] / processSpent[1]);
    return 0;
}

int memory (LilvWorld* world)
{
    constexpr int block = 256;
    Host host (block);
    const LilvPlugin* plugin = findPlugin (world, oursUri);
    if (plugin == nullptr)
        return 1;
    const auto left = noise (block, 1), right = noise (block, 2);
    const double before = residentMegabytes();
    std::vector<std::unique_ptr<Instance>> instances;
    double one = 0.0, eight = 0.0;
    std::printf ("VmRSS before any instance: %.1f MB\n", before);
    for (int count = 1; count <= 8; ++count)
    {
        const double wall = wallMicroseconds(), process = processMicroseconds();
        instances.push_back (std::make_unique<Instance> (world, plugin, host, block, oursSettings));
        const double prepareMs = (wallMicroseconds() - wall) / 1000.0, prepareCpu = (processMicroseconds() - process) / 1000.0;
        instances.back()->run (left.data(), right.data(), block);
        // The selection made in the first block is decoded by the loader meanwhile.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        instances.back()->run (left.data(), right.data(), block);
        const double rss = residentMegabytes();
        if (count == 1)
            one = rss;
        eight = rss;
        std::printf ("%d instance%s: VmRSS %.1f MB; instantiate + activate of this one %.2f ms wall (%.2f ms CPU)%s\n", count,
                     count == 1 ? " " : "s", rss, prepareMs, prepareCpu,
                     count == 1 ? "" : (" ; per further instance " + std::to_string ((rss - one) / (count - 1)) + " MB").c_str());
    }
    // Then instances each playing a plate of its own at 8 s: the response's entry and
    // spectra come with them.
    const double shared = eight;
    for (int plate : { 0, 1, 3, 4 })
    {
        auto settings = oursSettings;
        settings[0].second = (float) plate;
        instances.push_back (std::make_unique<Instance> (world, plugin, host, block, settings));
        instances.back()->run (left.data(), right.data(), block);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        instances.back()->run (left.data(), right.data(), block);
        const double rss = residentMegabytes();
        std::printf ("%d instances, the last on plate %d: VmRSS %.1f MB; per instance with a selection of its own %.1f MB\n",
                     (int) instances.size(), plate, rss, (rss - shared) / (double) (instances.size() - 8));
    }
    std::printf ("Targets: one instance at most 50 MB; each instance after the first at most 12 MB when it plays "
                 "the same plate and time as another, at most 20 MB with a selection of its own.\n");
    // Side by side: what its fresh memory alone costs a further instance on this machine.
    const double perMegabyte = firstTouchMillisecondsPerMegabyte();
    const double perInstance = (eight - one) / 7.0;
    std::printf ("First touch of fresh memory here: %.2f ms per MB, so %.1f ms of a further instance's prepare "
                 "(%.1f MB) is the machine bringing its memory into use.\n",
                 perMegabyte, perMegabyte * perInstance, perInstance);
    return 0;
}
int idle (LilvWorld* world, double seconds)
{
    constexpr int block = 256;
    Host host (block);
    const LilvPlugin* plugin = findPlugin (world, oursUri);
    if (plugin == nullptr)
        return 1;
    const auto left = noise (1 << 18, 1), right = noise (1 << 18, 2);
    const std::vector<float> silence (block, 0.0f);
    Instance quiet (world, plugin, host, block, oursSettings), busy (world, plugin, host, block, oursSettings);
    // The selection is decoded by the loader; then a second of sound and the tail's 20 s.
    quiet.run (left.data(), right.data(), block);
    busy.run (left.data(), right.data(), block);
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    size_t at = 0;
    const auto next = [&] { at = (at + block) % (left.size() - block); return at; };
    for (double t = 0.0; t < 21.0; t += block / rate)
    {
        const size_t i = next();
        if (t < 1.0)
            quiet.run (left.data() + i, right.data() + i, block);
        else
            quiet.run (silence.data(), silence.data(), block);
        busy.run (left.data() + i, right.data() + i, block);
    }
    double spent[2] = {};
    constexpr size_t chunk = 16384;
    const auto total = (size_t) (seconds * rate);
    for (size_t done = 0; done < total; done += chunk)
        for (int k = 0; k < 2; ++k)
        {
            const double start = processMicroseconds();
            for (size_t n = 0; n < chunk; n += block)
            {
                const size_t i = next();
                if (k == 0)
                    quiet.run (silence.data(), silence.data(), block);
                else
                    busy.run (left.data() + i, right.data() + i, block);
            }
            spent[k] += processMicroseconds() - start;
        }
    std::printf ("Idle at EMT 8 s, %.0f s from 21 s after the last sound, process CPU time: silence %.4f s (%.3f %% of a core), "
                 "noise %.3f s (%.2f %%): silence / noise %.2f %% (target <= 3 %%)\n",
                 seconds, spent[0] * 1.0e-6, 100.0 * spent[0] * 1.0e-6 / seconds, spent[1] * 1.0e-6,
                 100.0 * spent[1] * 1.0e-6 / seconds, 100.0 * spent[0] / spent[1]);

    // A host with nothing to play calls nothing: what the plug-in's own threads cost meanwhile.
    constexpr double restSeconds = 5.0;
    const double restStart = processMicroseconds();
    std::this_thread::sleep_for (std::chrono::duration<double> (restSeconds));
    const double rest = (processMicroseconds() - restStart) * 1.0e-6;
    std::printf ("Two instances, no calls for %.0f s of wall time: process CPU time %.1f ms (%.3f %% of a core)\n",
                 restSeconds, rest * 1.0e3, 100.0 * rest / restSeconds);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: plugin_bench cpu|startup|idle|memory <our LV2 bundle> [seconds | rate]\n");
        return 2;
    }
    // Only the two bundles measured: a copy of ours installed under ~/.lv2 must not stand in for the build.
    LilvWorld* world = lilv_world_new();
    for (std::string bundle : { std::string (argv[2]), std::string (peerBundle) })
    {
        if (bundle.back() != '/')
            bundle += '/';
        LilvNode* bundleNode = lilv_new_file_uri (world, nullptr, bundle.c_str());
        lilv_world_load_bundle (world, bundleNode);
        lilv_node_free (bundleNode);
    }

    if (std::strcmp (argv[1], "startup") == 0 && argc > 3)
        rate = std::atof (argv[3]);
    const int result = std::strcmp (argv[1], "cpu") == 0    ? cpu (world, argc > 3 ? std::atof (argv[3]) : 120.0)
                       : std::strcmp (argv[1], "startup") == 0 ? startup (world)
                       : std::strcmp (argv[1], "idle") == 0 ? idle (world, argc > 3 ? std::atof (argv[3]) : 160.0)
                                                            : memory (world);
    lilv_world_free (world);
    return result;
}
