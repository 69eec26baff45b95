# What the Windows build adds to the plug-in. Debian's JUCE leaves out its bundled image and
# compression libraries, which Linux takes from the system: the Windows build links the
# static ones scripts/windows/build-deps.sh made.
pkg_check_modules(ORVEX_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
# FLAC's build protects its stack: GCC's libssp (static, as everything here) serves it, last
# on every link line, after whatever static library needs it.
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lssp")

# For every target that compiles JUCE modules (called by orvex_juce_defaults).
function(orvex_windows_juce_defaults target)
    target_link_libraries(${target} PUBLIC PkgConfig::ORVEX_IMAGE_LIBS)
    target_compile_definitions(${target} PUBLIC
        FLAC__NO_DLL # the static FLAC library, not its DLL's imports
        JUCE_WASAPI=1
        JUCE_DIRECTSOUND=1
        JUCE_ASIO=0) # needs a vendor SDK that Debian does not carry
    # JUCE's largest translation units pass the COFF limit of 32768 sections.
    target_compile_options(${target} PUBLIC -Wa,-mbig-obj)
endfunction()

find_program(ORVEX_MAKENSIS makensis REQUIRED)

# The installer, "Orvex Plate-<version>-windows-x64-setup.exe" (packaging/windows), and a zip
# of the same files for those who copy them by hand, both in the top of the build tree.
function(orvex_windows_package)
    set(base "Orvex Plate-${PROJECT_VERSION}-windows-x64")
    set(installer "${CMAKE_BINARY_DIR}/${base}-setup.exe")
    set(zip "${CMAKE_BINARY_DIR}/${base}.zip")
    set(script "${PROJECT_SOURCE_DIR}/packaging/windows/OrvexPlate.nsi")
    set(bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:OrvexPlate_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
    set(staging "${CMAKE_BINARY_DIR}/zip/${base}")
    file(GLOB_RECURSE presets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/presets/factory/*")

    add_custom_command(OUTPUT "${installer}"
        COMMAND "${ORVEX_MAKENSIS}" -V2 "-DVERSION=${PROJECT_VERSION}" "-DOUTFILE=${installer}"
                "-DVST3_BUNDLE=${bundle}" "-DAPP=$<TARGET_FILE:OrvexPlate_Standalone>"
                "-DRENDERER=$<TARGET_FILE:orvex-plate-render>" "-DPRESETS=${PROJECT_SOURCE_DIR}/presets/factory"
                "${script}"
        DEPENDS "${script}" ${presets} OrvexPlate_VST3 OrvexPlate_Standalone orvex-plate-render
        COMMENT "Making the Windows installer"
        VERBATIM)

    # The zip holds the folders as the installer lays them out.
    add_custom_command(OUTPUT "${zip}"
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${CMAKE_BINARY_DIR}/zip"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${staging}/VST3" "${staging}/Factory Presets"
        COMMAND "${CMAKE_COMMAND}" -E copy_directory "${bundle}" "${staging}/VST3/Orvex Plate.vst3"
        COMMAND "${CMAKE_COMMAND}" -E copy_directory "${PROJECT_SOURCE_DIR}/presets/factory" "${staging}/Factory Presets"
        COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:OrvexPlate_Standalone>" "$<TARGET_FILE:orvex-plate-render>" "${staging}"
        COMMAND "${CMAKE_COMMAND}" -E chdir "${CMAKE_BINARY_DIR}/zip" "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "${base}"
        DEPENDS ${presets} OrvexPlate_VST3 OrvexPlate_Standalone orvex-plate-render
        COMMENT "Making the Windows zip"
        VERBATIM)

    add_custom_target(OrvexPlate_WindowsPackages ALL DEPENDS "${installer}" "${zip}")
endfunction()
