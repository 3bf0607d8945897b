/*
 * Tests the views around a server's page: the grid of cards, the flag, the status card with its
 * monitor, and the shutdown and restart buttons. No server is contacted; the fixture's operations
 * object records the calls and hands out one stream per monitor run, into which a test pushes
 * samples, a failure or an end. That travels from the stream to the ServerMonitorController, whose
 * state the ServerStatusCard turns into gauges or text. Each step is asynchronous, so a test waits
 * for the stream before it feeds it and for the view before it reads it.
 */
#include "ServerViewsFixture.h"

#include "Assets.h"

#include "ServerActions.h"
#include "ServerCard.h"
#include "ServerGauge.h"
#include "ServerGrid.h"
#include "ServerMonitorController.h"
#include "ServerPage.h"
#include "ServerStatusCard.h"
#include "ServerViewIcons.h"
#include "ServersPage.h"

#include "CapturedQtMessages.h"
#include "MakeChild.h"
#include "TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace servers;
using namespace servers::testing;
using engine::testing::processEventsUntil;

namespace {

const QString kServerPrint = "SHA256:9yGjV4yQm3zQ0x7bC1dE2fG3hI4jK5lM6nO7pQ8rS9t";
const QString kPinnedPrint = "SHA256:+DiY3wvvV6TuJJhbpZisF/zLDA0zPMSvHdkr4UvCOqU";
// The development core's refusal of a server whose host key is not the pinned one.
const QString kMismatch = "host key mismatch: the server's host key is " + kServerPrint + ", the pinned one is " + kPinnedPrint;

class ServerPageViewsTest : public ServerViewsFixture {
protected:
    // Does not wait for the servers to load; callers poll for the cards they expect. A second call
    // adds another page and brings it to the front, while the earlier one lives on in the window
    // until the fixture is torn down.
    ServersPage& showPage() {
        page = ui::makeChild<ServersPage>(&window, services(), texts());
        window.addWidget(page);
        window.setCurrentWidget(page);
        window.show();
        return *page;
    }
    ServersPage* page = nullptr;
};

TEST_F(ServerPageViewsTest, GridFollowsTheTableInColumnsOf240) {
    for (const char* name : {"a", "b", "c", "d"}) addServer(name, "10.0.0.1");
    ServerGrid& grid = *showPage().grid();
    ASSERT_TRUE(processEventsUntil([&] { return grid.cards().size() == 4; }));
    struct Case {
        int width;
        int columns;
        QPoint fourth;
    };
    // A column needs its full 240, so 480 gives two and 479 only one. Rows are 74 apart. The
    // fourth card is therefore first in the second row with three columns (0, 74), second in that
    // row with two (240, 74), and fourth in a single column at 3 * 74 = 222.
    for (const Case c : {Case{720, 3, {0, 74}}, Case{480, 2, {240, 74}}, Case{479, 1, {0, 222}}}) {
        SCOPED_TRACE(c.width);
        grid.layOutFor(c.width);
        EXPECT_EQ(grid.geometry().columns, c.columns);
        // The second card stands beside the first, or below it when there is one column.
        EXPECT_EQ(grid.cards()[1]->pos(), c.columns > 1 ? QPoint(240, 0) : QPoint(0, 74));
        EXPECT_EQ(grid.cards()[3]->pos(), c.fourth);
        // Cards keep their size at each width; 230 by 64 in a cell of 240 by 74 leaves a gap of 10
        // both ways.
        EXPECT_EQ(grid.cards()[3]->size(), QSize(230, 64));
    }

    // Copied before the delete, because the storage key is needed after the row has left the grid.
    const db::SshServer gone = grid.servers().at(1);
    grid.cards()[1]->deleteAction()->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return grid.cards().size() == 3; }));
    EXPECT_FALSE(store.entries.contains(gone.storageKey)) << "the secret goes with the row";
}

// With no server the grid says how to add one; the hint goes with the first server.
TEST_F(ServerPageViewsTest, AnEmptyGridSaysHowToAddAServer) {
    ServerGrid& grid = *showPage().grid();
    ASSERT_TRUE(processEventsUntil([&] { return grid.emptyHint()->isVisible(); }));
    EXPECT_EQ(grid.emptyHint()->text(), QStringLiteral("No servers yet. Click Add to add your first server."));
    // The hint is already on show, so it has to change its text in place.
    grid.retranslate(settings::AppLocalizations(settings::Language::zh));
    EXPECT_EQ(grid.emptyHint()->text(), QStringLiteral("还没有服务器。点击“添加”添加第一台服务器。"));
    addServer("a", "10.0.0.1");
    ASSERT_TRUE(processEventsUntil([&] { return grid.cards().size() == 1; }));
    EXPECT_FALSE(grid.emptyHint()->isVisible());
}

TEST_F(ServerPageViewsTest, AFailedDeleteSaysSoInBothLanguages) {
    addServer("a", "10.0.0.1");
    for (const auto lang : {settings::Language::en, settings::Language::zh}) {
        language = lang;
        ServerGrid& grid = *showPage().grid();
        ASSERT_TRUE(processEventsUntil([&] { return grid.cards().size() == 1; }));
        // With the secret store out of reach the delete cannot finish, and the server must then
        // stay.
        store.unavailable = true;
        grid.cards()[0]->deleteAction()->trigger();
        ASSERT_TRUE(processEventsUntil([&] { return !snackText().isEmpty(); }));
        EXPECT_EQ(snackText(), lang == settings::Language::en ? "Delete failed" : "删除失败");
        EXPECT_TRUE(log.contains("delete server error"));
        store.unavailable = false;
        // The next round waits for a snack text that is not empty; the English one, if left
        // standing, would end that wait at once.
        snackBars.hideCurrent();
    }
    // Both failed deletes kept the row.
    EXPECT_EQ(serverRows().size(), 1);
}

TEST_F(ServerPageViewsTest, FlagFromTheCountryElseTheServerIcon) {
    const QColor ink = QWidget().palette().color(QPalette::WindowText);
    const QImage icon = serverViewPixmap("server", ink, 24).toImage();
    ServerCard plain(addServer("a", "1.1.1.1"), true, nullptr, texts());
    // A code without a flag falls back to the same icon as no country at all.
    ServerCard unknown(addServer("c", "1.1.1.3", QString("zz")), true, nullptr, texts());
    ServerCard flagged(addServer("b", "1.1.1.2", QString("us")), true, nullptr, texts());
    EXPECT_EQ(plain.flag()->pixmap().toImage(), icon);
    EXPECT_EQ(unknown.flag()->pixmap().toImage(), icon);
    const QImage flag = flagged.flag()->pixmap().toImage();
    EXPECT_EQ(flag, ui::flagPixmap("us", 24).toImage());
    EXPECT_EQ(flag.size(), QSize(24, 24));

    // Captured from here on, so that a warning from QPainter can be seen. A size of 0 gives a null
    // pixmap, and painting on one makes Qt print such a warning.
    engine::testing::CapturedQtMessages messages;
    EXPECT_TRUE(serverFlagPixmap(QString("us"), ink, 0).isNull());
    EXPECT_EQ(messages.containing(QStringLiteral("QPainter")).join(QLatin1Char('\n')).toStdString(), "") << "painted on an empty pixmap";
}

TEST_F(ServerPageViewsTest, StatusCardShowsEachState) {
    ServerMonitorController controller(addServer("a", "1.1.1.1"), operations, snackBars);
    // Declared after the controller it watches, so it is destroyed first.
    ServerStatusCard card(controller, texts());
    // The card shows connecting even before the monitor is started.
    EXPECT_EQ(card.shown(), ServerStatusCard::Shown::connecting);
    controller.handle(StartServerMonitor{});
    ASSERT_TRUE(processEventsUntil([&] { return operations.streams.size() == 1; }));

    // CPU 80, memory 99 of 200, disk 5 of 0, then the rates out and in. Memory is 49.5 percent and
    // reads 50%; the disk must not be divided by its total of 0 and reads 0%. The rates count in
    // thousands: 1000000 is 1.0 MB/s, and 999 stays in bytes.
    operations.streams[0].messages.push(sample(80, 99, 200, 5, 0, 1000000, 999));
    ASSERT_TRUE(processEventsUntil([&] { return card.shown() == ServerStatusCard::Shown::gauges; }));
    EXPECT_EQ(card.gauge(0)->valueText(), "80%");
    EXPECT_EQ(card.gauge(1)->valueText(), "50%");
    EXPECT_EQ(card.gauge(2)->valueText(), "0%") << "a disk total of 0";
    // The arc goes by load: red at 80, orange at about 50, green at 0.
    EXPECT_EQ(card.gauge(0)->arcColor(), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(card.gauge(1)->arcColor(), QColor(0xFB, 0x8C, 0x00));
    EXPECT_EQ(card.gauge(2)->arcColor(), QColor(0x43, 0xA0, 0x47));
    EXPECT_EQ(card.gauge(1)->label(), "Memory");
    EXPECT_EQ(card.outRateText(), "1.0 MB/s");
    EXPECT_EQ(card.inRateText(), "999 B/s");

    // The memory total is now 0 as well. The controller still counts this as data, so it is the
    // card that decides there is nothing to draw.
    operations.streams[0].messages.push(sample(1, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(processEventsUntil([&] { return card.shown() == ServerStatusCard::Shown::empty; }));
    EXPECT_TRUE(std::holds_alternative<ServerMonitorData>(controller.state()));

    // A stream that ends without an error is still a failure for a monitor that should keep
    // running.
    operations.streams[0].messages.close();
    ASSERT_TRUE(processEventsUntil([&] { return card.shown() == ServerStatusCard::Shown::failed; }));
    EXPECT_EQ(card.retryButton()->text(), "Retry");
    card.retryButton()->click();
    // Retry opens a new stream instead of reusing the ended one.
    EXPECT_TRUE(processEventsUntil([&] { return operations.streams.size() == 2; }));
    EXPECT_TRUE(processEventsUntil([&] { return card.shown() == ServerStatusCard::Shown::connecting; }));
    // The second stream is still open, so the monitor is closed before the card and the controller
    // are destroyed.
    controller.close();
}

// The core's refusal of another host key reads in the user's language with both fingerprints;
// any other failure keeps the short line.
TEST_F(ServerPageViewsTest, StatusCardTellsAChangedHostKeyWithBothFingerprints) {
    ServerMonitorController controller(addServer("a", "1.1.1.1"), operations, snackBars);
    ServerStatusCard card(controller, texts());
    // The controller now speaks Chinese and the card still English. The snack bar text comes from
    // the first and the card's text from the second, so the checks below tell the two apart.
    controller.setTexts(settings::AppLocalizations(settings::Language::zh));
    controller.handle(StartServerMonitor{});
    ASSERT_TRUE(processEventsUntil([&] { return operations.streams.size() == 1; }));
    operations.streams[0].messages.fail(engine::AppError(kMismatch, 7));
    ASSERT_TRUE(processEventsUntil([&] { return card.shown() == ServerStatusCard::Shown::failed; }));
    EXPECT_EQ(card.failedText(), "The server's host key differs from the pinned one (server: " + kServerPrint +
                                     ", pinned: " + kPinnedPrint +
                                     "). If the server was reinstalled, clear the pinned key in the server's settings; "
                                     "otherwise do not connect.");
    EXPECT_TRUE(snackText().startsWith("无法读取服务器状态：服务器的主机密钥与固定的公钥不同（服务器：" + kServerPrint))
        << snackText().toStdString();
    // A failure already on show is translated again, with its fingerprints kept. The card stays
    // Chinese for the retries below.
    card.retranslate(settings::AppLocalizations(settings::Language::zh));
    EXPECT_TRUE(card.failedText().startsWith("服务器的主机密钥与固定的公钥不同（服务器：" + kServerPrint)) << card.failedText().toStdString();

    // A refused connection keeps the short line; a server that took the login but whose status
    // could not be read was reached, and so was one that refused the login.
    const std::pair<engine::AppError, QString> retries[] = {
        {engine::AppError("cannot connect to the server: refused", 14), "连接失败"},
        {engine::AppError("cannot read the server's memory", 13), "无法读取服务器状态"},
        {engine::AppError("authentication failed", 16), "服务器拒绝了登录"},
    };
    for (const auto& [failure, line] : retries) {
        SCOPED_TRACE(failure.text().toStdString());
        // Taken before the retry: the new stream is appended, so the old size is its index.
        const auto streams = operations.streams.size();
        card.retryButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return operations.streams.size() == streams + 1; }));
        // The card still shows the previous failure right after the click. Without this wait the
        // one for failed below could be met by that old state.
        ASSERT_TRUE(processEventsUntil([&] { return card.shown() == ServerStatusCard::Shown::connecting; }));
        operations.streams[streams].messages.fail(failure);
        ASSERT_TRUE(processEventsUntil([&] { return card.shown() == ServerStatusCard::Shown::failed; }));
        // An exact match, so the core's own English sentence may not appear in the line.
        EXPECT_EQ(card.failedText(), line);
    }
    controller.close();
}

// The whole host-key text shows in the server page's card, fingerprints included, in both
// languages and at both widths: the card wraps it and grows rather than cutting it.
TEST_F(ServerPageViewsTest, TheServerPageShowsAChangedHostKeyWhole) {
    for (const auto& [windowWidth, chosen] : {std::pair{800, settings::Language::en}, std::pair{500, settings::Language::zh}}) {
        SCOPED_TRACE(windowWidth);
        setWindowWidth(windowWidth);
        language = chosen;
        ServersPage& servers = showPage();
        servers.openServer(addServer("box", "1.1.1.1"));
        ASSERT_NE(servers.serverPage(), nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return !operations.streams.empty(); }));
        operations.streams.back().messages.fail(engine::AppError(kMismatch, 7));
        auto* label = servers.serverPage()->findChild<QLabel*>(QStringLiteral("serverStatusFailed"));
        ASSERT_NE(label, nullptr);
        // The plain colon comes from "SHA256:" in the fingerprints. The Chinese sentence itself
        // uses the full-width one, so the test works in both languages.
        ASSERT_TRUE(processEventsUntil([&] { return label->isVisible() && label->text().contains(u':'); }));
        // Lets the layout settle around the new text before it is measured.
        engine::testing::processEventsFor();
        const QWidget* card = servers.serverPage()->card();
        // The label's rectangle in the card's coordinates, as the label need not be a direct child
        // of the card.
        const QRect inCard(label->mapTo(card, QPoint(0, 0)), label->size());
        EXPECT_TRUE(card->rect().contains(inCard)) << "the text lies outside its card";
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the text is cut at the bottom";
        // A wrapping label cannot be narrower than its longest unbroken piece, and a fingerprint
        // has no spaces to break at.
        EXPECT_LE(label->minimumSizeHint().width(), label->width()) << "a word is wider than the card";
        // Zero-width spaces, which allow a line break inside a fingerprint without being seen, are
        // taken out before the comparison.
        EXPECT_TRUE(label->text().remove(QChar(0x200B)).contains(kPinnedPrint));
        servers.closeServer();
        // Carries out pending deleteLater calls now, so a page closed that way is gone before the
        // next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Neither a shutdown nor a restart can be taken back: each asks first, naming what happens.
TEST_F(ServerPageViewsTest, ShutdownAndRestartAskFirstAndADeclineSendsNothing) {
    struct Case {
        const char* name;
        // The member pointer lets both buttons run through the same steps.
        QToolButton* (ServerActions::*button)() const;
        const char* english;
        const char* chinese;
        const char* call;
    };
    const Case cases[] = {
        {"shutdown", &ServerActions::shutdownButton, "Shut down this server?", "确定关闭此服务器吗？", "shutdown box"},
        {"restart", &ServerActions::restartButton, "Restart this server? Connections through it stop while it restarts.",
         "确定重启此服务器吗？重启期间经过它的连接都会中断。", "restart box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's records, so what the first one left is cleared.
        operations.calls.clear();
        questions.clear();
        language = settings::Language::en;
        ServerActions actions(addServer(c.name, "1.1.1.1"), operations, snackBars, services().confirm, texts());
        answer = false;
        (actions.*c.button)()->click();
        ASSERT_TRUE(processEventsUntil([&] { return !questions.isEmpty(); }));
        // Time for a call that would be sent in spite of the decline.
        engine::testing::processEventsFor();
        EXPECT_EQ(questions, QStringList{QString::fromUtf8(c.english)});
        EXPECT_TRUE(operations.calls.empty());
        EXPECT_FALSE(actions.isShutdownRunning() || actions.isRestartRunning());

        // The fixture's confirm reads the answer when the question is asked, so the same actions
        // object can be used again.
        answer = true;
        language = settings::Language::zh;
        actions.retranslate(texts());
        (actions.*c.button)()->click();
        ASSERT_TRUE(processEventsUntil([&] { return !operations.calls.empty(); }));
        EXPECT_EQ(questions.last(), QString::fromUtf8(c.chinese));
        // The server carries the case's name, so "shutdown box" becomes "shutdown shutdown" and
        // "restart box" becomes "restart restart".
        EXPECT_EQ(operations.calls, std::vector<QString>{QString::fromLatin1(c.call).replace(QLatin1String("box"), QLatin1String(c.name))});
        ASSERT_TRUE(processEventsUntil([&] { return !actions.isShutdownRunning() && !actions.isRestartRunning(); }));
    }
}

TEST_F(ServerPageViewsTest, ActionsRunSideBySideOnceEachAndShowTheirFailures) {
    ServerActions actions(addServer("box", "1.1.1.1"), operations, snackBars, services().confirm, texts());
    // Needed for the visibility checks: a child of a window that was never shown is not visible,
    // whatever the actions do.
    actions.show();
    // Holds the operations half done, so that both can be seen running at the same time.
    operations.holdGates();
    actions.shutdownButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return operations.calls.size() == 1; }));
    EXPECT_FALSE(actions.shutdownButton()->isVisible()) << "a spinner stands in its place";
    actions.restartButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return operations.calls.size() == 2; }));
    // Clicks on actions that are still running; neither may send a second call.
    actions.restartButton()->click();
    actions.shutdownButton()->click();
    engine::testing::processEventsFor();
    EXPECT_EQ(operations.calls, (std::vector<QString>{"shutdown box", "restart box"}));

    // Set before the gates open, so the waiting calls end in this failure. It carries no code
    // here, so the mismatch is recognised by its text.
    operations.failAction = engine::AppError(kMismatch);
    operations.openGates();
    ASSERT_TRUE(processEventsUntil([&] { return !actions.isShutdownRunning() && !actions.isRestartRunning(); }));
    EXPECT_TRUE(snackText().startsWith("Failed to shut down the server: The server's host key differs from the pinned "
                                       "one (server: " + kServerPrint + ", pinned: " + kPinnedPrint + ")"))
        << snackText().toStdString();
    EXPECT_TRUE(log.contains("error shutdown server error")) << log.text();
    EXPECT_TRUE(actions.shutdownButton()->isVisible());
}

TEST_F(ServerPageViewsTest, LeavingAServerPageCancelsItsStatusSilently) {
    for (const int windowWidth : {800, 500}) {
        SCOPED_TRACE(windowWidth);
        setWindowWidth(windowWidth);
        ServersPage& servers = showPage();
        servers.openServer(addServer("box", "1.1.1.1"));
        ASSERT_NE(servers.serverPage(), nullptr);
        // In the second round the list still holds the first round's cancelled stream. Asking for
        // one that is not cancelled waits for the new page's own.
        ASSERT_TRUE(processEventsUntil([&] { return !operations.streams.empty() && !*operations.streams.back().cancelled; }));
        operations.streams.back().messages.push(sample(10, 1, 2, 0, 0, 0, 0));
        // The page is left only once a sample has arrived, so a running status is what gets
        // cancelled.
        ASSERT_TRUE(processEventsUntil([&] {
            return std::holds_alternative<ServerMonitorData>(servers.serverPage()->monitor().state());
        }));
        servers.closeServer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(*operations.streams.back().cancelled) << "the page went, and its status with it";
        // Gives a cancellation wrongly reported as an error time to reach the snack bar or the
        // log.
        engine::testing::processEventsFor();
        EXPECT_EQ(snackText(), "");
        EXPECT_FALSE(log.contains("server status error"));
    }
}

} // namespace
