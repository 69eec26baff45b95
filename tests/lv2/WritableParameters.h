#pragma once

#include <lilv/lilv.h>
#include <lv2/patch/patch.h>

#include <map>
#include <string>

// The parameters an LV2 plug-in takes as patch messages (its patch:writable ones): their
// URIs by rdfs:label. Loads the plug-in's description first, which lilv reads lazily.
inline std::map<std::string, std::string> writableParameters (LilvWorld* world, const LilvPlugin* plugin)
{
    lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));
    std::map<std::string, std::string> byLabel;
    LilvNode* writable = lilv_new_uri (world, LV2_PATCH__writable);
    LilvNode* label = lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* parameters = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
    LILV_FOREACH (nodes, i, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get (parameters, i);
        if (LilvNode* name = lilv_world_get (world, parameter, label, nullptr))
        {
            byLabel[lilv_node_as_string (name)] = lilv_node_as_uri (parameter);
            lilv_node_free (name);
        }
    }
    lilv_nodes_free (parameters);
    lilv_node_free (label);
    lilv_node_free (writable);
    return byLabel;
}
