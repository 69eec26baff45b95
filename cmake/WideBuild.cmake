# The engine built a second time, for processors with AVX2 (Linux, x86-64, GCC): its chain,
# core and convolvers gain about 5 % of the plug-in's time from vectors of eight floats.
# The same sources with -mavx2 and FMA off, so every operation rounds as in the plain build
# and both give the same bits. The plain build picks it per engine when the processor runs
# AVX2 (ReverbEngine::useWideBuild).
#
# Code built for AVX2 must never run on a processor without it:
# - Inline functions and templates are emitted by every object that uses them, in groups
#   the linker merges, any object's copy serving all. So the two objects are linked into
#   one, its groups dissolved and every symbol it defines made local but the one entry the
#   plain build calls: its copies serve only its own code. (Without GNU unique symbols its
#   inline variables and function statics are ordinary weak symbols, made local with the
#   rest: copies of its own, which the audio path does not read.)
# - It runs nothing when the library loads: it has no static initialisers.
# A test checks both on the object (tests/engine).
function(orvex_add_wide_build target)
    if(NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64"
            AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_OBJCOPY AND CMAKE_LINKER))
        return()
    endif()
    set(objects ${target}_WideObjects)
    add_library(${objects} OBJECT
        "${PROJECT_SOURCE_DIR}/engine/ReverbEngine.cpp"
        "${PROJECT_SOURCE_DIR}/engine/ReverbCore.cpp")
    target_include_directories(${objects} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${objects} PRIVATE PkgConfig::FFTW3F)
    target_compile_definitions(${objects} PRIVATE ORVEX_WIDE_BUILD=1 ORVEX_HAS_WIDE_BUILD=1)
    # (-w: the plain build of the same files reports their warnings.)
    target_compile_options(${objects} PRIVATE -mavx2 -mno-fma -fno-gnu-unique -w
        -fvisibility=hidden -fvisibility-inlines-hidden)

    set(wide "${CMAKE_CURRENT_BINARY_DIR}/${target}_Wide.o")
    add_custom_command(OUTPUT "${wide}"
        COMMAND "${CMAKE_LINKER}" -r -o "${wide}.linked" "$<TARGET_OBJECTS:${objects}>"
        COMMAND "${CMAKE_OBJCOPY}" --remove-section=.group --keep-global-symbol=orvexWideProcessChunk
                "${wide}.linked" "${wide}"
        DEPENDS ${objects} "$<TARGET_OBJECTS:${objects}>"
        COMMAND_EXPAND_LISTS VERBATIM
        COMMENT "Linking the engine's AVX2 build into one object")
    set_source_files_properties("${wide}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    target_sources(${target} PRIVATE "${wide}")
    target_compile_definitions(${target} PRIVATE ORVEX_HAS_WIDE_BUILD=1)
endfunction()
