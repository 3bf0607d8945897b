/*
 * Checks how the GLIBC_TUNABLES value for the client is put together, saved and put back. The
 * parameterized test compares clientTunables with whole strings, so the order of entries counts as
 * well as their presence. The other tests send a caller's value through savedTunables and back,
 * first as plain text and then through the environment of the test process itself.
 */
#include "LaunchEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace host::launch;

namespace {

// An absent value stands for a variable that is not set, which differs from one set to an empty
// text.
struct TunablesCase {
    std::optional<std::string> callers;
    std::string expected;
};

class ClientTunables : public ::testing::TestWithParam<TunablesCase> {};

} // namespace

TEST_P(ClientTunables, TheCallersSettingsComeFirstAndWin) {
    const auto& [callers, expected] = GetParam();
    EXPECT_EQ(clientTunables(callers ? std::optional<std::string_view>(*callers) : std::nullopt), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientTunables,
    ::testing::Values(
        TunablesCase{std::nullopt, std::string(kClientTunables)},
        TunablesCase{std::string(), std::string(kClientTunables)},
        TunablesCase{std::string("glibc.malloc.check=3"), "glibc.malloc.check=3:" + std::string(kClientTunables)},
        TunablesCase{std::string("glibc.malloc.hugetlb=0"),
                     "glibc.malloc.hugetlb=0:glibc.malloc.top_pad=8388608:glibc.malloc.arena_max=8"},
        TunablesCase{std::string("glibc.malloc.arena_max=2:glibc.malloc.top_pad=0:glibc.malloc.hugetlb=2"),
                     "glibc.malloc.arena_max=2:glibc.malloc.top_pad=0:glibc.malloc.hugetlb=2"},
        // A name that only begins like one of ours is another name.
        TunablesCase{std::string("glibc.malloc.hugetlbx=1"), "glibc.malloc.hugetlbx=1:" + std::string(kClientTunables)}));

TEST(LaunchEnvironment, TheCallersValueComesBackAsItWas) {
    for (const std::optional<std::string>& callers :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("a=1:b=2")}) {
        // An empty saved text reads back as "not set", so a variable that was set but empty must
        // be saved as something other than an empty text.
        const std::string saved = savedTunables(callers ? std::optional<std::string_view>(*callers) : std::nullopt);
        EXPECT_EQ(restoredTunables(saved), callers);
    }
    EXPECT_EQ(restoredTunables(""), std::nullopt);
}

TEST(LaunchEnvironment, TheClientPutsBackTheCallersEnvironment) {
    const char* before = std::getenv("GLIBC_TUNABLES");
    // Copied at once, because the setenv calls below may invalidate the pointer getenv gave.
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;

    setenv("GLIBC_TUNABLES", clientTunables("x=1").c_str(), 1);
    setenv(kSavedTunablesVariable, savedTunables("x=1").c_str(), 1);
    restoreCallersTunables();
    ASSERT_NE(std::getenv("GLIBC_TUNABLES"), nullptr);
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "x=1");
    EXPECT_EQ(std::getenv(kSavedTunablesVariable), nullptr);

    // GLIBC_TUNABLES still holds "x=1" here, so finding it gone afterwards shows that the restore
    // removed it.
    setenv(kSavedTunablesVariable, savedTunables(std::nullopt).c_str(), 1);
    restoreCallersTunables();
    EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr);

    // Not started by the launcher: nothing is touched.
    setenv("GLIBC_TUNABLES", "y=2", 1);
    restoreCallersTunables();
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "y=2");

    if (kept) setenv("GLIBC_TUNABLES", kept->c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
}
