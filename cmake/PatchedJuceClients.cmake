# JUCE 7.0.5's VST3 and LV2 clients with our fixes (cmake/patches/juce-vst3-client.patch,
# cmake/patches/juce-lv2-client.patch, cmake/patches/juce-linux-message-thread.patch).
# The build copies the juce_audio_plugin_client module and juce_VST3Common.h from the
# system's JUCE into the build tree and patches the copies; the VST3 and LV2 wrapper
# targets then compile the copied module, and the VST3 one finds the patched
# juce_VST3Common.h ahead of the system one. The system's JUCE stays untouched.

find_program(ORVEX_PATCH_PROGRAM patch REQUIRED)

set(ORVEX_JUCE_PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Makes `vst3_target` and `lv2_target` (the plug-in's wrappers) compile the patched
# clients. Call from the folder that defines them.
function(orvex_use_patched_clients vst3_target lv2_target)
    set(root "${CMAKE_BINARY_DIR}/juce-patched")
    set(patches
        "${ORVEX_JUCE_PATCH_DIR}/patches/juce-vst3-client.patch"
        "${ORVEX_JUCE_PATCH_DIR}/patches/juce-lv2-client.patch"
        "${ORVEX_JUCE_PATCH_DIR}/patches/juce-linux-message-thread.patch")

    # The client sources every wrapper compiles, moved into the copy (the lists of the
    # two formats are the same files).
    get_target_property(system_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(patched_sources ${system_sources})
    list(TRANSFORM patched_sources REPLACE "^${JUCE_MODULES_DIR}/" "${root}/")

    string(REPLACE ";" "$<SEMICOLON>" patch_list "${patches}")
    add_custom_command(
        OUTPUT
            ${patched_sources}
            "${root}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp"
            "${root}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
            "${root}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h"
            "${root}/juce_audio_processors/format_types/juce_VST3Common.h"
        COMMAND "${CMAKE_COMMAND}"
            "-DJUCE_MODULES_DIR=${JUCE_MODULES_DIR}"
            "-DDEST=${root}"
            "-DPATCHES=${patch_list}"
            "-DPATCH_PROGRAM=${ORVEX_PATCH_PROGRAM}"
            -P "${ORVEX_JUCE_PATCH_DIR}/ApplyJucePatch.cmake"
        DEPENDS
            ${patches}
            "${ORVEX_JUCE_PATCH_DIR}/ApplyJucePatch.cmake"
            "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp"
            "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
            "${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h"
            "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
        COMMENT "Patching JUCE's VST3 and LV2 clients"
        VERBATIM)

    foreach(format VST3 LV2)
        set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES ${patched_sources})
    endforeach()
    # Both wrappers find the patched headers ahead of the system's (the LV2 client includes
    # its message thread by the module's path).
    foreach(wrapper ${vst3_target} ${lv2_target})
        if(TARGET ${wrapper}) # a Windows build has no LV2
            target_include_directories(${wrapper} BEFORE PRIVATE "${root}")
        endif()
    endforeach()
endfunction()
