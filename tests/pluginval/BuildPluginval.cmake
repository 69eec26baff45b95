# Configures and builds pluginval (run by CTest as the `pluginval_build` fixture; a second
# run only checks that it is up to date).
#   -DSOURCE_DIR=<pluginval's sources> -DBINARY_DIR=<build folder> -DGENERATOR=<generator>
#   -DLAUNCHER=<compiler launcher, e.g. ccache; may be empty>
set(launcher)
if(LAUNCHER)
    set(launcher -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "${GENERATOR}"
        -DCMAKE_BUILD_TYPE=Release ${launcher}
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
