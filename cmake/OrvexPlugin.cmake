include("${CMAKE_CURRENT_LIST_DIR}/PatchedJuceClients.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/WideBuild.cmake")

# The maker's and the product's names, stated once: the code reads them as JucePlugin_Manufacturer
# and JucePlugin_Name (the folders of settings and presets), the install scripts from this file.
set(ORVEX_COMPANY_NAME "Quillmar Audio")
set(ORVEX_PRODUCT_NAME "Orvex Plate")

set(ORVEX_LV2_URI "https://quillmar.audio/plugins/orvex-plate")
# The licence the LV2 description states (doap:license): the plug-ins are built on
# Debian's JUCE and VST3 SDK, both under the GPL version 3.
set(ORVEX_LICENSE_URI "http://spdx.org/licenses/GPL-3.0-only")

# JUCE settings shared by every target that compiles JUCE modules.
function(orvex_juce_defaults target)
    target_compile_definitions(${target} PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)
    target_link_libraries(${target} PUBLIC PkgConfig::ORVEX_CODECS)
    if(WIN32)
        orvex_windows_juce_defaults(${target})
    endif()
endfunction()

# The plug-in: one shared-code target "OrvexPlate" (also linked by tests and
# tools) and the VST3, LV2 and standalone wrappers around it.
function(orvex_add_plugin)
    # LV2 is a Linux format here: the Windows build makes the VST3 and the app.
    if(WIN32)
        set(ORVEX_PLUGIN_FORMATS VST3 Standalone)
    else()
        set(ORVEX_PLUGIN_FORMATS VST3 LV2 Standalone)
    endif()
    juce_add_plugin(OrvexPlate
        COMPANY_NAME "${ORVEX_COMPANY_NAME}"
        COMPANY_WEBSITE "https://quillmar.audio"
        COMPANY_EMAIL ""
        PRODUCT_NAME "${ORVEX_PRODUCT_NAME}"
        DESCRIPTION "Stereo plate reverb"
        VERSION "${PROJECT_VERSION}"
        PLUGIN_MANUFACTURER_CODE QmAu
        PLUGIN_CODE OxPl
        FORMATS ${ORVEX_PLUGIN_FORMATS}
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        VST3_CATEGORIES Fx Reverb
        LV2URI "${ORVEX_LV2_URI}"
        COPY_PLUGIN_AFTER_BUILD FALSE)

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/plugin/*.cpp"
        "${PROJECT_SOURCE_DIR}/engine/*.cpp"
        "${PROJECT_SOURCE_DIR}/dsp/*.cpp"
        "${PROJECT_SOURCE_DIR}/presets/*.cpp"
        "${PROJECT_SOURCE_DIR}/editor/*.cpp")
    target_sources(OrvexPlate PRIVATE ${sources})
    # Consumers of the shared code (tests, tools) include JUCE module headers too.
    target_include_directories(OrvexPlate PUBLIC "${PROJECT_SOURCE_DIR}" "${JUCE_MODULES_DIR}")

    orvex_juce_defaults(OrvexPlate)
    target_compile_definitions(OrvexPlate PUBLIC
        JucePlugin_LV2URI="${ORVEX_LV2_URI}"
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1)

    target_link_libraries(OrvexPlate
        PRIVATE
            juce::juce_audio_utils
            juce::juce_dsp
        PUBLIC
            PkgConfig::FFTW3F
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)
    # glibc's vector math library: the drive's tanh of both channels in one call.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
        target_link_libraries(OrvexPlate PUBLIC mvec)
    endif()
    # The plate model, so that a decay time between the bank's steps is rendered when chosen.
    target_link_libraries(OrvexPlate PRIVATE orvex_plate_synth)
    orvex_add_wide_build(OrvexPlate)
    orvex_use_patched_clients(OrvexPlate_VST3 OrvexPlate_LV2)

    if(NOT WIN32)
        # The standalone app offers JACK beside ALSA. JUCE opens libjack.so.0 when the app
        # starts (Debian's libjack-jackd2-0); building needs only its headers. The JACK
        # backend is compiled in juce_audio_devices.cpp alone, the one file the flag reaches.
        set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
            PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)
    endif()

    if(TARGET OrvexPlateBinaryData)
        target_link_libraries(OrvexPlate PUBLIC OrvexPlateBinaryData)
    endif()

endfunction()
