// Loads arbitrary bytes as a user preset file. HOME points at a scratch folder (set by CTest
// before the process starts, as the preset folders are resolved when the module loads).
#include "FuzzSupport.h"

#include "presets/PresetManager.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto& p = FuzzSupport::processor();
    static orvex::PresetManager manager (p.parameters);
    static const auto file = orvex::PresetManager::userPresetDirectory.getChildFile (
        "fuzzed").withFileExtension (orvex::PresetManager::presetExtension);

    orvex::PresetManager::userPresetDirectory.createDirectory();
    file.replaceWithData (data, size);
    manager.loadPreset ("fuzzed");
    FuzzSupport::checkParameters (p);
    return 0;
}
