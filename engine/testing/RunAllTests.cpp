#include "RunAllTests.h"

#include <gtest/gtest.h>

namespace engine::testing {

int runAllTests() {
    const int result = RUN_ALL_TESTS();
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return kSkippedExitCode;
    return result;
}

} // namespace engine::testing
