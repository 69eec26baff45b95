# JUCE 7.0.5's VST3 client with our fixes (cmake/patches/juce-vst3-client.patch).
# The build copies the juce_audio_plugin_client module and juce_VST3Common.h
# from the system's JUCE into the build tree and patches the copies; the VST3
# wrapper target then compiles the copied module, and finds the patched
# juce_VST3Common.h ahead of the system one. The system's JUCE stays untouched.

find_program(ORVEX_PATCH_PROGRAM patch REQUIRED)

set(ORVEX_JUCE_PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Makes `vst3_target` (the plug-in's VST3 wrapper) compile the patched client.
# Call from the folder that defines `vst3_target`.
function(orvex_use_patched_vst3_client vst3_target)
    set(root "${CMAKE_BINARY_DIR}/juce-patched")
    set(patch_file "${ORVEX_JUCE_PATCH_DIR}/patches/juce-vst3-client.patch")

    # The client sources every VST3 wrapper compiles, moved into the copy.
    get_target_property(system_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(patched_sources ${system_sources})
    list(TRANSFORM patched_sources REPLACE "^${JUCE_MODULES_DIR}/" "${root}/")

    add_custom_command(
        OUTPUT
            ${patched_sources}
            "${root}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp"
            "${root}/juce_audio_processors/format_types/juce_VST3Common.h"
        COMMAND "${CMAKE_COMMAND}"
            "-DJUCE_MODULES_DIR=${JUCE_MODULES_DIR}"
            "-DDEST=${root}"
            "-DPATCH=${patch_file}"
            "-DPATCH_PROGRAM=${ORVEX_PATCH_PROGRAM}"
            -P "${ORVEX_JUCE_PATCH_DIR}/ApplyJucePatch.cmake"
        DEPENDS
            "${patch_file}"
            "${ORVEX_JUCE_PATCH_DIR}/ApplyJucePatch.cmake"
            "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp"
            "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
        COMMENT "Patching JUCE's VST3 client"
        VERBATIM)

    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${patched_sources})
    target_include_directories(${vst3_target} BEFORE PRIVATE "${root}")
endfunction()
