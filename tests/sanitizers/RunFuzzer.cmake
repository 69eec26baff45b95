# One bounded libFuzzer run: a fresh working corpus seeded from SEEDS, RUNS inputs long, with a
# fixed mutation seed. Bounded by inputs rather than time, the search is the same on every
# machine and every run, however loaded: what passes here passes in CI.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}" "${ARTIFACTS}")
execute_process(
    COMMAND "${FUZZER}" "${WORK}" "${SEEDS}"
        -seed=1 -runs=${RUNS} -timeout=30 -rss_limit_mb=3072 -max_len=65536
        -print_final_stats=1 "-artifact_prefix=${ARTIFACTS}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${ARTIFACTS}")
endif()
