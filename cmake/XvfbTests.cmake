# Test programs that need an X display: every test runs in its own Xvfb server,
# through xvfb-run used as the program's launcher.
find_program(ORVEX_XVFB_RUN xvfb-run REQUIRED)

# Discovers the GoogleTest cases of `target`, each to run under Xvfb, with `labels`.
function(orvex_discover_xvfb_tests target labels)
    set_target_properties(${target} PROPERTIES
        CROSSCOMPILING_EMULATOR "${ORVEX_XVFB_RUN};-a;-s;-screen 0 1920x1080x24")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS "${labels}")
endfunction()
