# Runs lv2_validate on every Turtle file of the bundle: no errors allowed. The warnings
# it prints are shown with the test's output.
#   -DVALIDATE=<lv2_validate> -DBUNDLE=<folder of the .lv2 bundle>
file(GLOB files RELATIVE "${BUNDLE}" "${BUNDLE}/*.ttl")
execute_process(COMMAND "${VALIDATE}" ${files}
    WORKING_DIRECTORY "${BUNDLE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0 OR output MATCHES "error:")
    message(FATAL_ERROR "lv2_validate found errors in ${BUNDLE}")
endif()
if(NOT output MATCHES "Found 0 errors")
    message(FATAL_ERROR "lv2_validate gave no verdict")
endif()
