#pragma once

namespace engine::testing {

// The exit code of a run in which nothing failed and a case skipped (GTEST_SKIP): ctest reports
// the suite as skipped (SKIP_RETURN_CODE), so a run that skipped says so. A failure keeps its
// own exit code, whatever else skipped.
inline constexpr int kSkippedExitCode = 77;

// RUN_ALL_TESTS, with kSkippedExitCode for a run that passed only in part because cases skipped.
int runAllTests();

} // namespace engine::testing
