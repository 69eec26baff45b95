# Configures and builds pluginval (run by CTest as the `pluginval_build` fixture; a second
# run only checks that it is up to date).
#   -DSOURCE_DIR=<pluginval's sources> -DBINARY_DIR=<build folder> -DGENERATOR=<generator>
#   -DLAUNCHER=<compiler launcher, e.g. ccache; may be empty>
#   -DCROSS_TREE=<a cross build tree> (optional): builds for that tree's platform, with its
#       toolchain, libraries and JUCE; SOURCE_DIR is then a project around pluginval's
#       sources, which it takes as -DPLUGINVAL_SOURCE_DIR=<PLUGINVAL_SOURCE_DIR>
set(arguments)
if(LAUNCHER)
    list(APPEND arguments -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
if(CROSS_TREE)
    file(STRINGS "${CROSS_TREE}/CMakeCache.txt" settings REGEX "^(CMAKE_TOOLCHAIN_FILE|CMAKE_PREFIX_PATH|JUCE_DIR):")
    foreach(setting IN LISTS settings)
        string(REGEX REPLACE "^([A-Z_]+):[A-Z]+=" "-D\\1=" setting "${setting}")
        list(APPEND arguments "${setting}")
    endforeach()
    list(APPEND arguments "-DPLUGINVAL_SOURCE_DIR=${PLUGINVAL_SOURCE_DIR}")
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "${GENERATOR}"
        -DCMAKE_BUILD_TYPE=Release ${arguments}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring pluginval failed")
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target pluginval --parallel ${cores}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building pluginval failed")
endif()
