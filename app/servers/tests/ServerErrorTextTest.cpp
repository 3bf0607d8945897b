#include "AppLocalizations.h"
#include "FailureText.h"
#include "HostKeyMismatch.h"

#include <gtest/gtest.h>

using namespace servers;

namespace {

const settings::AppLocalizations kEnglishTexts(settings::Language::en);
const settings::AppLocalizations kChineseTexts(settings::Language::zh);

TEST(ServerErrorText, TheCoresFailuresSayWhatToDoWithTheSystemsReasonAsDetail) {
    struct Case {
        QString core;
        QString en;  // what the English explanation holds
        QString zh;
    };
    const std::vector<Case> cases = {
        {"cannot connect to the server: Connection refused", "refused", "连接被拒绝"},
        {"authentication failed", "password", "密码"},
        {"login failed: Access denied", "password", "密码"},
        {"cannot run a command", "command", "命令"},
        {"disk full", "Something went wrong", "意外"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.core.toStdString());
        const settings::FailureText en = serverFailure(c.core, kEnglishTexts);
        const settings::FailureText zh = serverFailure(c.core, kChineseTexts);
        EXPECT_TRUE(en.message.contains(c.en)) << en.message.toStdString();
        EXPECT_TRUE(zh.message.contains(c.zh)) << zh.message.toStdString();
        EXPECT_EQ(zh.detail, c.core);
        EXPECT_EQ(serverErrorText(c.core, kChineseTexts), zh.message + QStringLiteral("\n详情：") + c.core);
    }
}

TEST(ServerErrorText, AHostKeyMismatchNamesBothFingerprintsAndNeedsNoDetail) {
    const QString core = QStringLiteral(
        "host key mismatch: the server's host key is SHA256:abc, the pinned one is SHA256:def");
    const settings::FailureText zh = serverFailure(QStringLiteral("Exception: ") + core, kChineseTexts);
    EXPECT_TRUE(zh.message.contains(QLatin1String("SHA256:abc")) && zh.message.contains(QLatin1String("SHA256:def")))
        << zh.message.toStdString();
    EXPECT_TRUE(zh.detail.isEmpty());
    EXPECT_EQ(serverErrorText(core, kEnglishTexts), serverFailure(core, kEnglishTexts).message);
}

} // namespace
