# pluginval, the independent plug-in validator, for the tests that run it (tests/pluginval
# on Linux, tests/windows on the Windows build). Its sources are not ours: they sit beside
# the project (../shared/tools/pluginval on every developer machine and in CI), and the
# tests build them as a project of their own (tests/pluginval/BuildPluginval.cmake).
#   ORVEX_PLUGINVAL_SOURCE_DIR   pluginval's sources
set(ORVEX_PLUGINVAL_SOURCE_DIR "${PROJECT_SOURCE_DIR}/../shared/tools/pluginval"
    CACHE PATH "pluginval's sources (built by the tests)")
get_filename_component(ORVEX_PLUGINVAL_SOURCE "${ORVEX_PLUGINVAL_SOURCE_DIR}" ABSOLUTE)

# Sets `found` to whether the sources are there. A plain clone carries no copy of pluginval:
# its tests (the names after `label`) are then still registered and report themselves
# skipped (CTest's skip, neither a pass nor a failure), saying what they need.
function(orvex_find_pluginval found label)
    if(EXISTS "${ORVEX_PLUGINVAL_SOURCE}/CMakeLists.txt")
        set(${found} TRUE PARENT_SCOPE)
        return()
    endif()
    set(${found} FALSE PARENT_SCOPE)
    set(missing "pluginval skipped: its sources (adapted to JUCE 7.0.5, not carried by this \
repository) are missing at ${ORVEX_PLUGINVAL_SOURCE}; -DORVEX_PLUGINVAL_SOURCE_DIR=<folder> takes such a copy")
    message(STATUS "${missing}")
    foreach(name IN LISTS ARGN)
        add_test(NAME ${name} COMMAND sh -c "echo \"$0\"; exit 77" "${missing}")
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS ${label})
    endforeach()
endfunction()
