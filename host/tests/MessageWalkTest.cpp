#include "ClientStackFixture.h"
#include "ShownTexts.h"

#include "ConnectButton.h"
#include "AppLocalizations.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"

#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <dlfcn.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

// A reason of every class of failure, as the core, libssh, the system, the DNS guard and the log
// service write them.
const char* const kReasons[] = {
    "authentication failed",
    "cannot connect to the server: Connection refused",
    "cannot connect to the server: Timeout connecting to 192.0.2.1",
    "cannot connect to the server: Network is unreachable",
    "host key mismatch: the server's host key is SHA256:abc, the pinned one is SHA256:def",
    "no pinned host key",
    "failed to connect to all addresses",
    "Deadline Exceeded",
    "open /dev/net/tun: Operation not permitted",
    "nft cgroup: the program has no cgroup of its own (it runs in the root cgroup)",
    "nft commit: Invalid argument",
    "log upload refused: the signature does not match the signing key",
    "GeoSite or GeoIP file download failed: all download failed",
    "Cannot read /nonexistent/config.json: No such file or directory",
    "Cannot create /root/x: Permission denied",
    "no program to open the link",
    "log folder is read-only",
    "DNS server Mine not found",
    "Auth secret not found",
    "The secret service could not write: No such interface \"org.freedesktop.Secret.Collection\"",
    "Server is under deployment",
    "Email rate limit exceeded",
    "Invalid JWT (HTTP 401)",
    "core not running",
    "Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server",
    "zq7 unheard-of failure",
};

// The line below a message that keeps the raw reason.
QString detailLabel(settings::Language language) {
    return language == settings::Language::zh ? QStringLiteral("详情：") : QStringLiteral("Details: ");
}

// What is wrong with one shown message: a wrapper's word, a raw reason for a message, or words
// of the other language outside the detail line.
QStringList faultsOf(const QString& shown, const QString& reason, settings::Language language) {
    QStringList faults;
    if (shown.contains(QLatin1String("Exception"))) faults << QStringLiteral("a wrapper's word");
    const qsizetype detailAt = shown.indexOf(QLatin1Char('\n') + detailLabel(language));
    const QString message = detailAt < 0 ? shown : shown.left(detailAt);
    if (message.contains(reason)) faults << QStringLiteral("the raw reason as the message");
    if (language == settings::Language::en) {
        if (hasCjk(message)) faults << QStringLiteral("Chinese in English");
    } else {
        const QStringList words = foreignWords(message, true);
        if (!words.isEmpty()) faults << QStringLiteral("Latin words: ") + words.join(u' ');
    }
    return faults;
}

class MessageWalkTest : public ClientStackTest, public ::testing::WithParamInterface<settings::Language> {
protected:
    void beforeStart(const QDir& root) override {
        settings::SettingsStore(root.filePath("support")).setLanguage(GetParam());
    }

    // The first message shown since `from` that starts with lead; the others are let pass.
    std::optional<QString> nextMessage(qsizetype from, const QString& lead) {
        std::optional<QString> found;
        processEventsUntil([&] {
            for (qsizetype i = from; i < shownTexts.size(); ++i)
                if (shownTexts[i].startsWith(lead)) found = shownTexts[i];
            if (!found && services->snackBars().current()) services->snackBars().hideCurrent();
            return found.has_value();
        }, 30s);
        return found;
    }
};

TEST_P(MessageWalkTest, EveryClassOfFailureReadsInTheLanguageWithTheReasonBelow) {
    shell::ConnectButton* button = visibleConnectButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }, 10s));
    const settings::AppLocalizations texts(GetParam());
    const QString lead = texts.text(QStringLiteral("启动失败"), QStringLiteral("Failed to start"));

    QStringList faults;
    for (const char* raw : kReasons) {
        const QString reason = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        const QJsonObject failure{{QStringLiteral("message"), reason}, {QStringLiteral("count"), 1}};
        const QJsonObject controls{{QStringLiteral("failures"), QJsonObject{{QStringLiteral("Start"), failure}}}};
        void* devcore = configureDevcore(QJsonDocument(controls).toJson(QJsonDocument::Compact));
        const qsizetype from = shownTexts.size();
        ASSERT_TRUE(processEventsUntil([&] { return !button->isBusy(); }, 30s));
        QTest::mouseClick(button, Qt::LeftButton);
        const std::optional<QString> shown = nextMessage(from, lead);
        if (devcore) ::dlclose(devcore);
        ASSERT_TRUE(shown) << "no start failure shown among: " << shownTexts.mid(from).join(" | ").toStdString();
        for (const QString& fault : faultsOf(*shown, reason, GetParam()))
            faults << fault + QStringLiteral(" in \"") + *shown + u'"';
        // The reason itself is kept, below the message, for a report.
        EXPECT_TRUE(shown->contains(u'\n' + detailLabel(GetParam()))) << shown->toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }, 30s));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " messages out of language:\n"
                                  << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageWalkTest, ::testing::Values(settings::Language::en, settings::Language::zh),
                         [](const auto& info) { return info.param == settings::Language::en ? "English" : "Chinese"; });

} // namespace
} // namespace host
