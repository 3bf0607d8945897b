#include "linux/ProcessAdminRights.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace core::testing {
namespace {

using platform::linux::hasAdminRights;

struct RightsCase {
    const char* name;
    uid_t euid;
    const char* status;
    bool admin;
};

void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class AdminRightsRule : public ::testing::TestWithParam<RightsCase> {};

TEST_P(AdminRightsRule, RootOrTheNetworkAdministrationCapability) {
    EXPECT_EQ(hasAdminRights(GetParam().euid, QByteArray(GetParam().status)), GetParam().admin);
}

INSTANTIATE_TEST_SUITE_P(
    All, AdminRightsRule,
    ::testing::Values(
        RightsCase{"root", 0, "", true},
        RightsCase{"net_admin_only", 1000, "Name:\tombrix\nCapInh:\t0000000000000000\nCapEff:\t0000000000001000\n", true},
        RightsCase{"full_set", 1000, "CapEff:\t000001ffffffffff\n", true},
        RightsCase{"net_raw_is_not_enough", 1000, "CapEff:\t0000000000002000\n", false},
        RightsCase{"no_capabilities", 1000, "CapPrm:\t0000000000001000\nCapEff:\t0000000000000000\n", false},
        RightsCase{"no_status", 1000, "", false},
        RightsCase{"unreadable_value", 1000, "CapEff:\tzz\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessAdminRights, AMissingStatusFileIsTheRuleWithoutCapabilities) {
    QTemporaryDir dir;
    const platform::linux::ProcessAdminRights rights(dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(rights.isRunningAsAdmin(), hasAdminRights(::geteuid(), QByteArray()));
}

} // namespace
} // namespace core::testing
