/*
 * Hosts one LV2 plug-in through lilv and talks to it in patch messages. Construction loads the
 * bundles, instantiates and activates the plug-in, and leaves an atom sequence open in the input
 * buffer. Setting or getting a parameter appends an event to that open sequence; run() closes it,
 * processes one block, gathers the plug-in's answers and opens the next sequence. Messages can
 * thus be queued only once loading has succeeded, and they reach the plug-in with the following
 * run(). Host and plug-in share one URI table, so the numbers in the messages mean the same to
 * both.
 */
#include "LilvHost.h"
#include "WritableParameters.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The size of each atom buffer; everything queued between two runs has to fit into one, together
// with the sequence header.
constexpr size_t atomBufferSize = 65536;
}

LilvHost::LilvHost (const std::string& bundleFolder, const std::string& pluginUri)
{
    // The plug-in's bundle, and LV2's core bundle, whose vocabulary names the plug-in classes.
    worldPtr = lilv_world_new();
    for (const auto& folder : { std::string (ORVEX_LV2_CORE_BUNDLE), bundleFolder })
    {
        // The closing slash makes the URI name a directory, which lilv expects of a bundle.
        auto* bundleUri = lilv_new_file_uri (worldPtr, nullptr, (folder + "/").c_str());
        lilv_world_load_bundle (worldPtr, bundleUri);
        lilv_node_free (bundleUri);
    }
    // The core's own data (class labels), from the files its manifest names.
    auto* core = lilv_new_uri (worldPtr, LV2_CORE_URI);
    lilv_world_load_resource (worldPtr, core);
    lilv_node_free (core);
    // Builds the class list from data already in the world, so it has to follow the loading above.
    lilv_world_load_plugin_classes (worldPtr);

    auto* uri = lilv_new_uri (worldPtr, pluginUri.c_str());
    pluginPtr = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (worldPtr), uri);
    lilv_node_free (uri);
    if (pluginPtr == nullptr)
        return;

    // The option points at the member maxBlockOption rather than holding its value, and the
    // all-zero entry ends the array.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    // Takes the address of the options array, so that array must be complete by now and must not
    // be resized later.
    featureStore = {
        { LV2_URID__map, &mapFeature },
        { LV2_URID__unmap, &unmapFeature },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };
    // Pointers to the elements are taken only once featureStore is full, as growing it would move
    // them.
    for (auto& f : featureStore)
        featureList.push_back (&f);
    // LV2 feature lists end with a null pointer.
    featureList.push_back (nullptr);

    // The parameters a host may write, by label.
    for (const auto& [name, uri] : writableParameters (worldPtr, pluginPtr))
    {
        // Two directions are kept: label to URID for sending, and URI to label for naming what
        // comes back.
        parameterUrids[name] = map (uri.c_str());
        namesByUri[uri] = name;
    }

    // The plug-in may call map() from here on, through the feature that points back to this
    // object.
    instance = lilv_plugin_instantiate (pluginPtr, sampleRate, featureList.data());
    if (instance == nullptr)
        return;

    inputBuffer.assign (atomBufferSize, 0);
    outputBuffer.assign (atomBufferSize, 0);
    lv2_atom_forge_init (&forge, &mapFeature);

    // Control ports at their defaults; atom and audio ports are connected per run.
    const auto numPorts = lilv_plugin_get_num_ports (pluginPtr);
    // Sized once, because the control ports keep pointers into this vector.
    controls.assign (numPorts, 0.0f);
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (pluginPtr, nullptr, nullptr, defaults.data());
    auto* controlClass = lilv_new_uri (worldPtr, LV2_CORE__ControlPort);
    for (uint32_t p = 0; p < numPorts; ++p)
        if (lilv_port_is_a (pluginPtr, lilv_plugin_get_port_by_index (pluginPtr, p), controlClass))
        {
            // lilv gives NaN for a port that states no default; such a port starts at 0.
            controls[p] = std::isnan (defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port (instance, p, &controls[p]);
        }
    lilv_node_free (controlClass);

    lilv_instance_activate (instance);
    // Opening the first sequence here lets messages be queued before the first run().
    lv2_atom_forge_set_buffer (&forge, inputBuffer.data(), inputBuffer.size());
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
}

LilvHost::~LilvHost()
{
    // The instance goes before the world that holds its plug-in's description. After a failed load
    // there is only the world to free.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (worldPtr);
}

LV2_URID LilvHost::map (const char* uri)
{
    // Numbers start at 1, as LV2 reserves 0 for no URID. With two URIs known, a new one gets 3; a
    // known one keeps its number, since emplace then changes nothing.
    const auto [it, added] = uris.emplace (uri, (LV2_URID) uriNames.size() + 1);
    if (added)
        uriNames.push_back (uri);
    return it->second;
}

LV2_URID LilvHost::mapUri (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<LilvHost*> (handle)->map (uri); }

const char* LilvHost::unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    auto& names = static_cast<LilvHost*> (handle)->uriNames;
    // URID n stands at index n - 1; 0 and numbers not yet given out yield null.
    return urid >= 1 && urid <= names.size() ? names[urid - 1].c_str() : nullptr;
}

// A patch:Set of one parameter, its value written by `value`.
template <typename WriteValue>
void LilvHost::patchSet (const std::string& name, WriteValue&& value)
{
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
    // The label must be one the plug-in lists as writable, as at() throws for others.
    lv2_atom_forge_urid (&forge, parameterUrids.at (name));
    lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
    // Has to write exactly one atom, the partner of the key just before it.
    value();
    lv2_atom_forge_pop (&forge, &frame);
}

void LilvHost::set (const std::string& name, float value)
{
    patchSet (name, [&] { lv2_atom_forge_float (&forge, value); });
}

void LilvHost::setSwitch (const std::string& name, bool on)
{
    patchSet (name, [&] { lv2_atom_forge_bool (&forge, on); });
}

void LilvHost::get (const std::string& name)
{
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Get));
    // Leaving out the property asks for all parameters.
    if (! name.empty())
    {
        lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, parameterUrids.at (name));
    }
    lv2_atom_forge_pop (&forge, &frame);
}

void LilvHost::run (float* left, float* right, int frames)
{
    lv2_atom_forge_pop (&forge, &sequenceFrame);

    // The output sequence is empty with the whole buffer as its capacity.
    auto* output = reinterpret_cast<LV2_Atom_Sequence*> (outputBuffer.data());
    output->atom.type = map (LV2_ATOM__Sequence);
    // The plug-in reads its room from this field and then overwrites it with what it wrote, so it
    // is set anew for each run: 65536 - 8 = 65528 bytes.
    output->atom.size = (uint32_t) (outputBuffer.size() - sizeof (LV2_Atom));
    output->body.unit = 0;
    output->body.pad = 0;

    for (uint32_t p = 0, n = lilv_plugin_get_num_ports (pluginPtr); p < n; ++p)
    {
        const auto* port = lilv_plugin_get_port_by_index (pluginPtr, p);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (pluginPtr, port));
        // Audio input and output share a buffer, which makes the processing in place. The pointers
        // change from block to block, so the ports are connected each time; control ports keep
        // their connection from the constructor.
        if (symbol == "in") lilv_instance_connect_port (instance, p, inputBuffer.data());
        else if (symbol == "out") lilv_instance_connect_port (instance, p, outputBuffer.data());
        else if (symbol == "audio_in_1" || symbol == "audio_out_1") lilv_instance_connect_port (instance, p, left);
        else if (symbol == "audio_in_2" || symbol == "audio_out_2") lilv_instance_connect_port (instance, p, right);
    }

    lilv_instance_run (instance, (uint32_t) frames);
    readOutput();

    // Rewinds to the start of the buffer, so messages already sent are not sent again.
    lv2_atom_forge_set_buffer (&forge, inputBuffer.data(), inputBuffer.size());
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
}

void LilvHost::readOutput()
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (outputBuffer.data());
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != map (LV2_ATOM__Object))
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != map (LV2_PATCH__Set))
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        // A key that is absent leaves its pointer null, which the next test catches; the 0 ends
        // the list of keys.
        lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);
        if (property == nullptr || value == nullptr || property->type != map (LV2_ATOM__URID))
            continue;

        const auto* uri = unmapUri (this, reinterpret_cast<const LV2_Atom_URID*> (property)->body);
        // Falls back to the bare URI for a parameter without a known label, and to a question mark
        // for an unknown URID.
        const auto name = uri != nullptr && namesByUri.count (uri) ? namesByUri.at (uri) : std::string (uri != nullptr ? uri : "?");
        // Later values replace earlier ones and nothing is cleared here, so reports add up over
        // several runs until the caller clears them.
        if (value->type == map (LV2_ATOM__Float))
            reported[name] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        else if (value->type == map (LV2_ATOM__Bool))
            reported[name] = reinterpret_cast<const LV2_Atom_Bool*> (value)->body != 0 ? 1.0f : 0.0f;
    }
}

void LilvHost::process (std::vector<float>& left, std::vector<float>& right)
{
    for (size_t start = 0; start < left.size(); start += maxBlock)
    {
        // The last block takes what is left: 1200 samples run as 512, 512 and 176. The right
        // channel must be at least as long as the left, whose length alone is used.
        const auto frames = (int) std::min<size_t> (maxBlock, left.size() - start);
        run (left.data() + start, right.data() + start, frames);
    }
}
