# Run after a test executable is linked: lists its test suites and writes one ctest test per
# suite, each running the suite's cases in one process. Each run writes GoogleTest's XML report
# (the time of every case) to XML_DIR/<executable>.<suite>.xml. A suite whose run skipped a case
# and failed none is reported as skipped: the test main ends it with 77 (RunAllTests.h). Not a
# skip expression on "[  SKIPPED ]": ctest lets that win over a failing exit code too.
#   -D EXE=... -D OUT=... -D LABEL=... -D XML_DIR=... -D TIMEOUT=...
# LABEL holds one label or several joined by ",".
string(REPLACE "," ";" LABEL "${LABEL}")
execute_process(
    COMMAND "${EXE}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
    # Suites start at the line's beginning ("Suite." or "Prefix/Suite.  # TypeParam = ..."); their
    # cases are indented below them.
    if(line MATCHES "^([^ #][^ ]*)\\.")
        set(suite "${CMAKE_MATCH_1}")
        get_filename_component(exe_name "${EXE}" NAME)
        string(REPLACE "/" "_" report "${exe_name}.${suite}")
        set(lock "")
        if(LOCK)
            set(lock " RESOURCE_LOCK [==[${LOCK}]==]")
        endif()
        string(APPEND script
            "add_test([==[${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==] [==[--gtest_output=xml:${XML_DIR}/${report}.xml]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${LABEL}]==] TIMEOUT ${TIMEOUT}${lock}"
            " SKIP_RETURN_CODE 77)\n")
    endif()
endforeach()
file(WRITE "${OUT}" "${script}")
