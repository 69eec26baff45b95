# Configures and builds the sanitizer tree (run by CTest as the `sanitizers_build` fixture).
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "${GENERATOR}"
        -DCMAKE_BUILD_TYPE=
        -DCMAKE_C_COMPILER=${CLANG}
        -DCMAKE_CXX_COMPILER=${CLANGXX}
        -DORVEX_SOURCE_DIR=${ORVEX_SOURCE_DIR}
        -DORVEX_VERSION=${ORVEX_VERSION}
        "-DORVEX_COMPANY_NAME=${ORVEX_COMPANY_NAME}"
        "-DORVEX_PRODUCT_NAME=${ORVEX_PRODUCT_NAME}"
        -DORVEX_BINARY_DATA_DIR=${ORVEX_BINARY_DATA_DIR}
        -DORVEX_STRESS_DIR=${ORVEX_STRESS_DIR}
        -DORVEX_WITH_TSAN=ON
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring the sanitizer tree failed")
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --parallel ${cores} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building the sanitizer tree failed")
endif()
