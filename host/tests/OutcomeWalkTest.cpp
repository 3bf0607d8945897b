#include "ClientStackFixture.h"

#include "AppRoot.h"
#include "ConnectButton.h"
#include "ConnectionController.h"
#include "ConnectionEvents.h"
#include "DesktopApp.h"
#include "NodeListController.h"
#include "DesktopWindow.h"
#include "Navigator.h"
#include "OutboundRepository.h"
#include "SettingItem.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "SnackBarView.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

// Share links of the walk's imports, on loopback so that no name is resolved; the last one has a
// port no node can have.
const QString kSocks = QStringLiteral("socks://Ym9iOnB3@127.0.0.1:1081#a");
const QString kTrojan = QStringLiteral("trojan://secret@127.0.0.1:1443#b");
const QString kBadPort = QStringLiteral("trojan://secret@127.0.0.1:70000#bad");

// One message as the snack bar showed it.
struct ShownMessage {
    settings::SnackBarMessage message;
    qint64 shownAt = 0;
};

// The program as a user meets it, in either language, with no geo data yet and no mirror to fetch
// it from (each country lookup tries the download, and it fails), and an xdg-open with no browser
// behind it. Every outcome is checked to show once, in the interface's language, for long enough
// and clear of the connect button and the navigation.
class OutcomeWalkTest : public ClientStackTest, public ::testing::WithParamInterface<settings::Language> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bin.isValid());
        QFile opener(m_bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // As xdg-open ends when no program takes the address.
        opener.write("#!/bin/sh\necho 'xdg-open: no method available for opening' \"$1\" >&2\nexit 3\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_path);
        m_clock.start();
        ClientStackTest::SetUp();
        m_record = services->snackBars().shown().subscribe([this](std::optional<settings::SnackBarMessage> m) {
            if (m) m_seen.push_back({*m, m_clock.elapsed()});
        });
    }
    void TearDown() override {
        m_record = {};
        ClientStackTest::TearDown();
        qputenv("PATH", m_path);
    }
    void beforeStart(const QDir& root) override {
        settings::SettingsStore(root.filePath("support")).setLanguage(GetParam());
        QFile::remove(root.filePath("support/geoip.dat"));
    }

    bool chinese() const { return GetParam() == settings::Language::zh; }
    settings::AppLocalizations texts() const { return settings::AppLocalizations(GetParam()); }
    settings::SnackBarQueue& queue() { return services->snackBars(); }
    ui::SnackBarView& bar() { return desktop->root()->snackBarView(); }
    // The bar's buttons by name; null where the bar has none such.
    QPushButton* barButton(const char* name) { return bar().findChild<QPushButton*>(QString::fromLatin1(name)); }
    bool barOffers(const char* name) {
        QPushButton* button = barButton(name);
        return button && button->isVisible();
    }
    QString current() { return queue().current() ? queue().current()->text : QString(); }
    void wait(std::chrono::milliseconds time) { processEventsUntil([] { return false; }, time); }
    // Until the bar shows the text (its view follows the queue on the event loop).
    bool waitShown(const QString& text, std::chrono::milliseconds time = 30s) {
        return processEventsUntil([&] { return current() == text && bar().isVisible() && bar().text() == text; }, time);
    }
    bool barShowsCurrent() { return waitShown(current(), 5s); }
    int timesShown(const std::function<bool(const settings::SnackBarMessage&)>& which) const {
        int times = 0;
        quint64 last = 0;
        for (const ShownMessage& s : m_seen) {
            // A message that stepped back for a newer one and came again is the same message.
            if (which(s.message) && s.message.id != last) ++times;
            if (which(s.message)) last = s.message.id;
        }
        return times;
    }
    QString seenTexts() const {
        QStringList out;
        for (const ShownMessage& s : m_seen) out << s.message.text;
        return out.join(QStringLiteral(" | "));
    }

    static bool isGeoFailure(const settings::SnackBarMessage& m) {
        return m.noticeKey == QLatin1String("geoDownloadFailed") || m.text.contains(QLatin1String("GeoData"));
    }

    // Every message so far in the interface's language.
    void expectAllInTheLanguage() {
        static const QRegularExpression cjk(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
        for (const ShownMessage& s : m_seen) {
            if (chinese()) EXPECT_TRUE(s.message.text.contains(cjk)) << s.message.text.toStdString();
            else EXPECT_FALSE(s.message.text.contains(cjk)) << s.message.text.toStdString();
        }
    }

    // Where the shown bar lies over the connect button or a bar it keeps clear of; empty when clear.
    QString coveredControl() {
        if (!bar().isVisible()) return QString();
        QWidget& root = *desktop->root();
        const QRect placed(bar().mapTo(&root, QPoint(0, 0)), bar().size());
        for (QWidget* w : root.findChildren<QWidget*>()) {
            const bool guarded = w->objectName() == QLatin1String("floatingConnectButton") ||
                                 w->objectName() == QLatin1String("bottomBar");
            if (!guarded || !w->isVisible()) continue;
            if (QRect(w->mapTo(&root, QPoint(0, 0)), w->size()).intersects(placed)) return w->objectName();
        }
        return QString();
    }

    QDialog* visibleDialog(const char* name) {
        auto* d = desktop->root()->window()->findChild<QDialog*>(QString::fromLatin1(name));
        return d && d->isVisible() ? d : nullptr;
    }

    // Pastes the text and imports it, answering the group prompt with the group name.
    void importFromClipboard(const QString& text, const QString& group) {
        QGuiApplication::clipboard()->setText(text);
        // As a user does: the page's add button, then the menu's clipboard entry.
        QToolButton* add = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            add = nullptr;
            for (QToolButton* b : desktop->root()->findChildren<QToolButton*>(QStringLiteral("addNodes")))
                if (b->isVisible()) add = b;
            return add != nullptr;
        }, 10s));
        add->click();
        QMenu* menu = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            menu = desktop->root()->findChild<QMenu*>(QStringLiteral("addNodesMenu"));
            return menu && menu->isVisible();
        }, 10s));
        QAction* fromClipboard = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("addFromClipboard")) fromClipboard = action;
        ASSERT_NE(fromClipboard, nullptr);
        menu->close();
        fromClipboard->trigger();
        QDialog* prompt = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (prompt = visibleDialog("promptTextDialog")) != nullptr; }, 30s));
        auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("promptField"));
        // Enter on the empty name is refused, and says why.
        QTest::keyClick(field, Qt::Key_Return);
        wait(100ms);
        ASSERT_TRUE(prompt->isVisible());
        auto* refusal = prompt->findChild<QLabel*>(QStringLiteral("promptError"));
        ASSERT_NE(refusal, nullptr) << "an empty name is refused without a word";
        EXPECT_TRUE(refusal->isVisible());
        EXPECT_EQ(refusal->text(), texts().text(QStringLiteral("名称不能为空"), QStringLiteral("Name cannot be empty")));
        QTest::keyClicks(field, group);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return visibleDialog("promptTextDialog") == nullptr; }, 10s));
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
    QElapsedTimer m_clock;
    std::vector<ShownMessage> m_seen;
    engine::Subscription m_record;
};

// Two imports, the first with a failed line: each result stays until the user acts on it, offers
// "Failed nodes" only when some failed, and a geo download failure is told at most once.
TEST_P(OutcomeWalkTest, ImportResultsStayAndTheGeoFailureIsToldOnce) {
    desktop->root()->navigator().go(QStringLiteral("/node"));
    importFromClipboard(kSocks + "\n" + kBadPort + "\n" + kTrojan, QStringLiteral("imports"));
    const QString result = texts().nodesImportResult(2, 1);
    ASSERT_TRUE(waitShown(result)) << seenTexts().toStdString();
    ASSERT_TRUE(barOffers("snackBarAction"));
    EXPECT_EQ(bar().actionButton().text(), texts().text(QStringLiteral("失败节点"), QStringLiteral("Failed nodes")));
    EXPECT_TRUE(barOffers("snackBarDismiss")) << "a message to act on stays, so it can be dismissed";
    // Long past its four seconds, it is still there.
    wait(6s);
    EXPECT_EQ(current(), result) << seenTexts().toStdString();
    EXPECT_EQ(coveredControl(), QString());
    QTest::mouseClick(&bar().actionButton(), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return visibleDialog("failedNodesDialog") != nullptr; }, 10s));
    if (QDialog* failed = visibleDialog("failedNodesDialog")) failed->reject();

    importFromClipboard(QStringLiteral("socks://Ym9iOnB3@127.0.0.1:1082#c"), QStringLiteral("more"));
    const QString second = texts().nodesImportResult(1, 0);
    ASSERT_TRUE(processEventsUntil([&] { return timesShown([&](const auto& m) { return m.text == second; }) > 0; }, 30s))
        << seenTexts().toStdString();
    EXPECT_FALSE(barOffers("snackBarAction")) << "nothing failed, so there are no failed nodes to show";
    wait(8s);
    // Loopback nodes need no country, so the geo download may not run here; when it does, once.
    EXPECT_LE(timesShown(isGeoFailure), 1) << seenTexts().toStdString();
    for (const auto& m : {result, second})
        EXPECT_EQ(timesShown([&](const settings::SnackBarMessage& s) { return s.text == m; }), 1) << m.toStdString();
    expectAllInTheLanguage();
}

// A subscription whose server is down says the update failed; Delete Unusable Nodes says how
// many it deleted.
TEST_P(OutcomeWalkTest, AFailedUpdateSaysSoAndDeletingSaysHowMany) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    acceptLink(QStringLiteral("ombrix://install-config?url=http%3A%2F%2F127.0.0.1%3A%1%2Fsub&name=Down").arg(port));
    const QString failed =
        texts().text(QStringLiteral("1个订阅更新失败"), QStringLiteral("Failed to update 1 subscription"));
    EXPECT_TRUE(processEventsUntil([&] { return timesShown([&](const auto& m) { return m.text == failed; }) > 0; }, 30s))
        << seenTexts().toStdString();
    queue().hideCurrent();

    x::HandlerConfig config;
    config.mutable_outbound()->set_tag("Broken");
    config.mutable_outbound()->set_address("127.0.0.1");
    config.mutable_outbound()->set_port(1);
    db::OutboundHandler row = db::newOutboundHandler(config);
    row.ok = -1;
    engine::testing::runTask(services->nodeRepository().addHandlerToDefaultGroup(row));
    services->nodeList().add(nodes::LoadNodes{});
    desktop->root()->navigator().go(QStringLiteral("/node"));
    wait(500ms);
    QAction* deleteUnusable = desktop->root()->findChild<QAction*>(QStringLiteral("deleteUnusable"));
    ASSERT_NE(deleteUnusable, nullptr);
    deleteUnusable->trigger();
    const QString deleted =
        texts().text(QStringLiteral("已删除1个不可用节点"), QStringLiteral("Deleted 1 unusable node"));
    EXPECT_TRUE(waitShown(deleted, 10s)) << seenTexts().toStdString();
    expectAllInTheLanguage();
}

// A link no browser takes says so with the address to copy; the TUN advice stays with its
// command to copy.
TEST_P(OutcomeWalkTest, WhatCannotBeDoneSaysSoAndOffersTheLineToCopy) {
    desktop->root()->navigator().go(shell::settingLocationOf(shell::SettingItem::privacyPolicy));
    QPushButton* policy = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        policy = desktop->root()->findChild<QPushButton*>(QStringLiteral("privacyPolicyButton"));
        return policy && policy->isVisible();
    }, 10s));
    policy->click();
    // The start's failed geo download is said too: the copyable message passes it.
    ASSERT_TRUE(processEventsUntil([&] { return queue().current() && queue().current()->copy; }, 20s))
        << "a link with no browser shows nothing: " << seenTexts().toStdString();
    const QString cannotOpen = current();
    ASSERT_TRUE(barShowsCurrent());
    ASSERT_TRUE(barOffers("snackBarCopy")) << "no way to copy the address: " << cannotOpen.toStdString();
    barButton("snackBarCopy")->click();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QLatin1String("https://"))) << copied.toStdString();
    EXPECT_TRUE(cannotOpen.contains(copied)) << cannotOpen.toStdString();
    EXPECT_EQ(barButton("snackBarCopy")->text(), texts().text(QStringLiteral("复制地址"), QStringLiteral("Copy address")));
    ASSERT_TRUE(barOffers("snackBarDismiss"));
    barButton("snackBarDismiss")->click();
    // Only the geo failure it passed may come back.
    EXPECT_TRUE(!queue().current() || isGeoFailure(*queue().current())) << current().toStdString();

    services->connectionController().add(core::InboundModeChanged{settings::InboundMode::tun});
    desktop->root()->navigator().go(QStringLiteral("/node"));
    wait(200ms);
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return queue().current() && queue().current()->copy; }, 20s))
        << seenTexts().toStdString();
    const QString advice = current();
    ASSERT_TRUE(barShowsCurrent());
    ASSERT_TRUE(barOffers("snackBarCopy")) << "no way to copy the command: " << advice.toStdString();
    EXPECT_EQ(barButton("snackBarCopy")->text(), texts().text(QStringLiteral("复制命令"), QStringLiteral("Copy command")));
    wait(6s);
    EXPECT_EQ(current(), advice) << "the advice went before it could be copied";
    barButton("snackBarCopy")->click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QLatin1String("sudo setcap cap_net_admin+ep ")))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(advice.contains(QGuiApplication::clipboard()->text()));
    EXPECT_EQ(status(), core::XStatus::disconnected);
    expectAllInTheLanguage();
}

// At 500 wide the message keeps clear of the floating connect button and the navigation, and a
// click on the button reaches it.
TEST_P(OutcomeWalkTest, ANarrowWindowsMessageCoversNeitherTheConnectButtonNorTheNavigation) {
    desktop->window()->resize(500, 800);
    wait(300ms);
    desktop->root()->navigator().go(QStringLiteral("/node"));
    wait(300ms);
    shell::ConnectButton* connect = visibleConnectButton();
    ASSERT_NE(connect, nullptr);
    ASSERT_EQ(connect->objectName(), QStringLiteral("floatingConnectButton"));
    queue().showSnackBar(texts().nodesImportResult(26, 0));
    wait(200ms);
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(coveredControl(), QString());
    QWidget* under = QApplication::widgetAt(connect->mapToGlobal(connect->rect().center()));
    EXPECT_TRUE(under == connect || connect->isAncestorOf(under)) << (under ? under->objectName().toStdString() : "none");
}

INSTANTIATE_TEST_SUITE_P(Languages, OutcomeWalkTest, ::testing::Values(settings::Language::en, settings::Language::zh),
                         [](const auto& info) { return info.param == settings::Language::en ? "English" : "Chinese"; });

} // namespace
} // namespace host
