#include "AppLocalizations.h"
#include "HostKeyMismatch.h"

#include <gtest/gtest.h>

using namespace servers;

namespace {

TEST(ServerErrorText, TheCoresKnownFailuresReadInTheLanguageShownWithTheSystemsReasonKept) {
    const settings::AppLocalizations english(settings::Language::en);
    const settings::AppLocalizations chinese(settings::Language::zh);
    struct Case {
        QString core;
        QString en;
        QString zh;
    };
    const std::vector<Case> cases = {
        {"cannot connect to the server: Connection refused", "Cannot connect to the server: Connection refused",
         "无法连接到服务器：Connection refused"},
        {"login failed: Access denied", "Login failed: Access denied", "登录失败：Access denied"},
        {"cannot run a command", "Cannot run a command on the server", "无法在服务器上运行命令"},
        // Only the core's whole words: a longer word or an unknown text passes as it came.
        {"login failedly", "login failedly", "login failedly"},
        {"disk full", "disk full", "disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.core.toStdString());
        EXPECT_EQ(serverErrorText(c.core, english), c.en);
        EXPECT_EQ(serverErrorText(c.core, chinese), c.zh);
    }
}

} // namespace
