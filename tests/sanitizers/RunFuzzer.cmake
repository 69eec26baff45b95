# One bounded libFuzzer run: a fresh working corpus seeded from SEEDS, SECONDS long, with a
# fixed mutation seed so that a CI run repeats the same search.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}" "${ARTIFACTS}")
execute_process(
    COMMAND "${FUZZER}" "${WORK}" "${SEEDS}"
        -seed=1 -max_total_time=${SECONDS} -timeout=30 -rss_limit_mb=3072 -max_len=65536
        -print_final_stats=1 "-artifact_prefix=${ARTIFACTS}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${ARTIFACTS}")
endif()
