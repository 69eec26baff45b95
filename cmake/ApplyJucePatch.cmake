# Script run by the build (cmake -P): copies JUCE's plug-in client module and
# juce_VST3Common.h from the system's JUCE into DEST, then applies each of PATCHES there.
#   -DJUCE_MODULES_DIR=<system modules> -DDEST=<folder> -DPATCHES=<file;...> -DPATCH_PROGRAM=<patch>
foreach(var JUCE_MODULES_DIR DEST PATCHES PATCH_PROGRAM)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ApplyJucePatch.cmake needs -D${var}=...")
    endif()
endforeach()

# patch runs inside DEST, so relative paths are resolved first.
get_filename_component(DEST "${DEST}" ABSOLUTE)

file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}/juce_audio_processors/format_types")
file(COPY "${JUCE_MODULES_DIR}/juce_audio_plugin_client" DESTINATION "${DEST}")
file(COPY "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
     DESTINATION "${DEST}/juce_audio_processors/format_types")

foreach(PATCH IN LISTS PATCHES)
    get_filename_component(PATCH "${PATCH}" ABSOLUTE)
    execute_process(
        COMMAND "${PATCH_PROGRAM}" --batch --forward --no-backup-if-mismatch --reject-file=-
                -p1 -d "${DEST}" -i "${PATCH}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${DEST}")
        message(FATAL_ERROR "The patch ${PATCH} does not apply to ${JUCE_MODULES_DIR}:\n${output}")
    endif()
endforeach()

# file(COPY) keeps the system files' old times; the copies are new outputs.
file(GLOB_RECURSE copied "${DEST}/*")
file(TOUCH_NOCREATE ${copied})
