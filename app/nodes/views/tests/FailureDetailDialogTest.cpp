/*
 * Checks the dialog that lists failed subscriptions and failed nodes, opened directly with
 * hand-built failures and then through the action on a snack bar. The tests look up its labels and
 * lists by object name and compare model text, row heights and whether a section exists at all.
 * Opening and closing settle in the event loop, so drainEvents() follows both before the next
 * check. A dialog reference must not be used after the drain that follows closing, because the
 * dialog can be gone by then, as the Escape test proves.
 */
#include "FailureDetailDialog.h"
#include "RootSubscriptionResults.h"

#include "FakeClock.h"
#include "LanguageController.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "TestSupport.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace nodes::testing {
namespace {

using engine::testing::drainEvents;

class FailureDetailDialogTest : public ::testing::Test {
protected:
    // The window is sized and shown before each test body, so the row rectangles and viewport
    // heights measured later come from a real layout.
    FailureDetailDialogTest() {
        window.resize(1000, 700);
        window.show();
    }
    static QString label(QDialog& dialog, const char* name) {
        auto* found = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        return found ? found->text() : QStringLiteral("<none>");
    }
    // Returns null when the dialog has no list of that name; the ten thousand node test relies on
    // this to show that a section was left out.
    static QListView* list(QDialog& dialog, const char* name) {
        return dialog.findChild<QListView*>(QString::fromLatin1(name));
    }

    QWidget window;
};

TEST_F(FailureDetailDialogTest, FailedSubscriptionsAloneShowThemAndAnEmptyNodeListInEitherLanguage) {
    struct Case { settings::Language language; QString title; QString heading; QString nodesHeading; };
    const Case cases[] = {{settings::Language::en, QStringLiteral("Failure detail"), QStringLiteral("Failed subscriptions"),
                           QStringLiteral("Failed nodes")},
                          {settings::Language::zh, QStringLiteral("失败详情"), QStringLiteral("失败订阅"),
                           QStringLiteral("失败的节点")}};
    SubscriptionFailures failures;
    failures.subscriptions = {{QStringLiteral("https://a.example/sub"), QStringLiteral("HTTP 404")},
                              {QStringLiteral("https://b.example/sub"), QStringLiteral("no node in the body")}};
    // The dialog is closed and the events drained at the end of each pass, so the second language
    // starts without the first dialog on screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QDialog& shown = showFailureDetailDialog(window, failures, settings::AppLocalizations(c.language));
        drainEvents();
        EXPECT_EQ(label(shown, "failureDetailTitle"), c.title);
        EXPECT_EQ(label(shown, "failedSubscriptionsHeading"), c.heading);
        EXPECT_EQ(label(shown, "failedNodesHeading"), c.nodesHeading);
        QAbstractItemModel* subscriptions = list(shown, "failedSubscriptionsList")->model();
        // An assertion that stops the test, because the checks below read row 1, which exists only
        // when both failures were listed.
        ASSERT_EQ(subscriptions->rowCount(), 2);
        // The displayed number is the row plus one, so row 1 reads "2. " and then the address. The
        // reason is kept apart from it, under Qt::UserRole + 1.
        EXPECT_EQ(subscriptions->index(1, 0).data().toString(), QStringLiteral("2. https://b.example/sub"));
        EXPECT_EQ(subscriptions->index(1, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("no node in the body"));
        // With no failed nodes the node heading and list are still there, just empty. The
        // subscription section behaves differently: it is left out when it has nothing to show.
        EXPECT_EQ(list(shown, "failedNodesList")->model()->rowCount(), 0);
        shown.close();
        drainEvents();
    }
}

// A reason longer than a line wraps inside its row, whole; a short one keeps one line.
TEST_F(FailureDetailDialogTest, AFailedSubscriptionsReasonIsShownWhole) {
    // The sentence is 53 characters long, so six copies give 318, enough to need several lines at
    // this window's width.
    const QString reason = QStringLiteral("the server answered 502 Bad Gateway after 3 retries; ").repeated(6);
    SubscriptionFailures failures;
    failures.subscriptions = {{QStringLiteral("https://a.example/sub"), reason},
                              {QStringLiteral("https://b.example/sub"), QStringLiteral("HTTP 404")}};
    QDialog& shown = showFailureDetailDialog(window, failures, settings::AppLocalizations(settings::Language::en));
    drainEvents();
    QListView* subscriptions = list(shown, "failedSubscriptionsList");
    const QFontMetrics metrics = subscriptions->fontMetrics();
    const QRect longRow = subscriptions->visualRect(subscriptions->model()->index(0, 0));
    const QRect shortRow = subscriptions->visualRect(subscriptions->model()->index(1, 0));
    // Measures the height the wrapped reason needs at the row's width less 12 pixels of margin.
    // The box is 1 << 20 pixels tall, so height does not limit the text, and wrapping anywhere is
    // allowed so that a long unbroken word also folds.
    const int needed = metrics.boundingRect(QRect(0, 0, longRow.width() - 12, 1 << 20),
                                            Qt::TextWordWrap | Qt::TextWrapAnywhere, reason).height();
    // Guards the test itself: if the reason fitted in one or two lines, the next check would prove
    // little about wrapping.
    EXPECT_GT(needed, 2 * metrics.height());
    // One line for the address plus the full wrapped reason; a smaller row would cut the reason
    // off.
    EXPECT_GE(longRow.height(), metrics.height() + needed);
    // One line of address, one line of reason and 12 pixels of padding. With a 16 pixel font
    // height that is 2 * 16 + 12 = 44.
    EXPECT_EQ(shortRow.height(), 2 * metrics.height() + 12);
    // Both rows in sight without scrolling.
    EXPECT_GE(subscriptions->viewport()->height(), shortRow.bottom());
    shown.close();
    drainEvents();
}

TEST_F(FailureDetailDialogTest, TenThousandFailedNodesOpenAtOnceAsPlainElidedNumberedLines) {
    SubscriptionFailures failures;
    // Markup in a node's text must appear literally, so the first row holds tags that a rich text
    // view would interpret.
    failures.nodes.append("<b>x</b><img src=x>");
    for (int i = 0; i < 10000; ++i) failures.nodes.append("vmess://" + std::string(1000, 'A'));
    QDialog& shown = showFailureDetailDialog(window, failures, settings::AppLocalizations(settings::Language::en));
    drainEvents();
    EXPECT_EQ(shown.findChild<QLabel*>(QStringLiteral("failedSubscriptionsHeading")), nullptr);
    EXPECT_EQ(list(shown, "failedSubscriptionsList"), nullptr);
    QListView* nodes = list(shown, "failedNodesList");
    ASSERT_EQ(nodes->model()->rowCount(), 10001);
    EXPECT_EQ(nodes->model()->index(0, 0).data().toString(), QStringLiteral("1. <b>x</b><img src=x>"));
    // Row 10000 is the last of 10001, numbered 10001. The first 12 characters cover the five
    // digits, the dot, the space and "vmess".
    EXPECT_EQ(nodes->model()->index(10000, 0).data().toString().left(12), QStringLiteral("10001. vmess"));
    EXPECT_TRUE(nodes->uniformItemSizes()) << "rows are laid out only when shown";
    // A row below two line heights shows that the 1008 character node stays on a single line
    // rather than wrapping.
    EXPECT_LT(nodes->visualRect(nodes->model()->index(1, 0)).height(), 2 * nodes->fontMetrics().height());
    // QPointer turns null when the dialog is destroyed, so it can be checked after Escape, when
    // the plain reference may dangle.
    QPointer<QDialog> guard(&shown);
    QTest::keyClick(&shown, Qt::Key_Escape);
    drainEvents();
    EXPECT_TRUE(guard.isNull()) << "Escape closes it and it goes";
}

// The updater's results on the root's snack bars: the action opens the detail over the window.
TEST_F(FailureDetailDialogTest, TheResultsActionOpensTheDetailAndNoFailuresGiveNoAction) {
    QTemporaryDir dir;
    settings::SettingsStore store(dir.path());
    settings::LanguageController language(store, {QStringLiteral("en-US")});
    engine::testing::FakeClock clock;
    settings::SnackBarQueue snackBars(clock);
    // Declared after the queue and the language controller it is given, so it is destroyed before
    // them.
    RootSubscriptionResults results(snackBars, language);
    EXPECT_FALSE(results.localizations()) << "nothing is shown before the root view";
    snackBars.attachHost();
    results.setWindow(window);
    ASSERT_TRUE(results.localizations());

    // An empty action label with no failures gives a plain message, so the snack bar carries no
    // action.
    results.showResult(QStringLiteral("all went well"), QString(), {}, std::chrono::seconds(4));
    ASSERT_TRUE(snackBars.current());
    EXPECT_EQ(snackBars.current()->text, QStringLiteral("all went well"));
    EXPECT_FALSE(snackBars.current()->action);
    // Clears the first message so that current() below refers to the second result.
    snackBars.hideCurrent();

    SubscriptionFailures failures;
    failures.nodes.append("broken");
    results.showResult(QStringLiteral("one failed"), QStringLiteral("Failure detail"), failures, std::chrono::seconds(4));
    ASSERT_TRUE(snackBars.current());
    ASSERT_TRUE(snackBars.current()->action);
    EXPECT_EQ(snackBars.current()->action->label, QStringLiteral("Failure detail"));
    (*snackBars.current()->action->run)();
    drainEvents();
    // Searching from the window also proves that the dialog was created as its descendant.
    auto* shown = window.findChild<QDialog*>(QStringLiteral("failureDetailDialog"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(list(*shown, "failedNodesList")->model()->index(0, 0).data().toString(), QStringLiteral("1. broken"));
    shown->close();
    drainEvents();
}

} // namespace
} // namespace nodes::testing
