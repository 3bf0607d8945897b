/*
 * Drives a text prompt and a snack bar with simulated mouse and key events, then checks what they
 * show and what they hand back. The prompt is awaited in a detached task that stores its outcome
 * in the fixture, so a test opens it, acts on its widgets by object name, drains the event queue
 * and then reads that outcome. The snack bar tests need no fixture: each builds a queue on a fake
 * clock, lets a view follow it, and compares the view's text and buttons after each drain.
 */
#include "PromptTextDialog.h"
#include "SnackBarView.h"

#include "AppLocalizations.h"
#include "Detach.h"
#include "FakeClock.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace ui {
namespace {

using engine::testing::drainEvents;

// `answer` is empty both while a prompt is open and after one that gave nothing, so `isDone` is
// what tells the two apart. The detached task writes to both members, so each test ends its
// prompts before the fixture goes.
class PromptTextDialogTest : public ::testing::Test {
protected:
    PromptTextDialogTest() {
        window.resize(800, 600);
        window.show();
    }

    // Returns with the prompt still open, since the task is detached and not awaited. It leaves
    // `isDone` and `answer` as they were, so a test that opens twice and checks `isDone` again
    // must reset it in between.
    void open(std::optional<QString> note = std::nullopt, settings::Language language = settings::Language::en,
              EmptyText empty = EmptyText::Refused) {
        engine::detach(run(std::move(note), settings::AppLocalizations(language), empty), QStringLiteral("prompt"));
        drainEvents();
    }
    // The note and texts are taken by value because a coroutine keeps its parameters in its own
    // frame: references to the temporaries made in `open` would dangle once the task suspends.
    QCoro::Task<> run(std::optional<QString> note, settings::AppLocalizations texts, EmptyText empty) {
        answer = co_await promptTextDialog(window, QStringLiteral("Add to Group"), std::move(note), texts, empty);
        isDone = true;
    }

    // Looked up afresh on each call, so null means the dialog has really been deleted or was never
    // made; one merely hidden would still be found.
    QDialog* dialog() const { return window.findChild<QDialog*>(QStringLiteral("promptTextDialog")); }
    // Null when the dialog is gone, and also when it has no child of that name and type, which is
    // how the missing note is checked.
    template <typename T>
    T* part(const char* name) const {
        return dialog() ? dialog()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Draining lets whatever the click set off, such as the task resuming, finish before the
    // caller checks it.
    void click(const char* name) {
        QTest::mouseClick(part<QPushButton>(name), Qt::LeftButton);
        drainEvents();
    }

    QWidget window;
    std::optional<QString> answer;
    bool isDone = false;
};

TEST_F(PromptTextDialogTest, ConfirmGivesTheTextAndDoesNothingWhileItIsEmpty) {
    open();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(part<QLineEdit>("promptField")->text().isEmpty()) << "the field starts empty";
    EXPECT_TRUE(part<QLabel>("promptError")->isHidden());
    // Enter in the empty field is refused, and says why until something is typed.
    QTest::keyClick(part<QLineEdit>("promptField"), Qt::Key_Return);
    drainEvents();
    EXPECT_FALSE(isDone);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(part<QLabel>("promptError")->isHidden());
    EXPECT_EQ(part<QLabel>("promptError")->text(), QStringLiteral("Name cannot be empty"));
    // No drain follows, so the error line has to hide as part of handling the keys. The tags in
    // the typed text show that it comes back exactly as entered.
    QTest::keyClicks(part<QLineEdit>("promptField"), QStringLiteral("work <b>x</b>"));
    EXPECT_TRUE(part<QLabel>("promptError")->isHidden());
    click("promptConfirm");
    EXPECT_TRUE(isDone);
    EXPECT_EQ(answer, QStringLiteral("work <b>x</b>"));
    EXPECT_EQ(dialog(), nullptr);
}

// The line saying why grows the dialog, which stays centred on its window.
TEST_F(PromptTextDialogTest, TheRefusalLineKeepsTheDialogCentredOnItsWindow) {
    open();
    ASSERT_NE(dialog(), nullptr);
    const QPoint centre = window.mapToGlobal(window.rect().center());
    const int height = dialog()->height();
    // The distance is |dx| + |dy|, leaving room for rounding when sizes are halved: one pixel off
    // on both axes gives 2 and passes, two on one and one on the other gives 3 and fails.
    EXPECT_LE((dialog()->geometry().center() - centre).manhattanLength(), 2);
    click("promptConfirm");
    ASSERT_FALSE(part<QLabel>("promptError")->isHidden());
    // Without this growth the second centring check would prove nothing, as a dialog of unchanged
    // size stays centred anyway.
    EXPECT_GT(dialog()->height(), height);
    EXPECT_LE((dialog()->geometry().center() - centre).manhattanLength(), 2)
        << dialog()->geometry().center().x() << "," << dialog()->geometry().center().y() << " on " << centre.x() << ","
        << centre.y();
    click("promptCancel");
    EXPECT_TRUE(isDone);
}

TEST_F(PromptTextDialogTest, WhereAnEmptyTextIsAcceptedConfirmGivesItAndCancelStillGivesNothing) {
    open(std::nullopt, settings::Language::en, EmptyText::Accepted);
    click("promptConfirm");
    EXPECT_TRUE(isDone);
    // An empty optional equals no string, so this passes only if a text was given, even though
    // that text is empty.
    EXPECT_EQ(answer, QString());
    isDone = false;
    open(std::nullopt, settings::Language::en, EmptyText::Accepted);
    click("promptCancel");
    EXPECT_TRUE(isDone);
    // `answer` still held the empty text from the first prompt, so this also shows that cancelling
    // overwrote it.
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(PromptTextDialogTest, CancelEscapeTheWindowsCloseAndDeletionGiveNothing) {
    // Deleted unfinished, as with the window under it: the wait still ends.
    for (const char* way : {"cancel", "escape", "close", "deleted"}) {
        SCOPED_TRACE(way);
        isDone = false;
        // A leftover value makes the later check for nothing meaningful: it fails if the task
        // never assigns `answer`.
        answer = QStringLiteral("stale");
        open();
        ASSERT_NE(dialog(), nullptr);
        QTest::keyClicks(part<QLineEdit>("promptField"), QStringLiteral("typed"));
        // `way` is a C string, so one side is made a `std::string` to compare characters and not
        // pointers.
        if (way == std::string("cancel")) click("promptCancel");
        else if (way == std::string("escape")) QTest::keyClick(dialog(), Qt::Key_Escape);
        else if (way == std::string("close")) dialog()->close();
        else {
            dialog()->deleteLater();
            // `deleteLater` only posts the deletion; sending that event type explicitly destroys
            // the dialog here, without returning to an event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        drainEvents();
        EXPECT_TRUE(isDone);
        EXPECT_EQ(answer, std::nullopt);
        EXPECT_EQ(dialog(), nullptr);
    }
}

TEST_F(PromptTextDialogTest, ShowsTitleLabelNoteAndButtonsInEitherLanguage) {
    struct Case {
        settings::Language language;
        QStringList texts;  // label, cancel, confirm
    };
    const Case cases[] = {{settings::Language::en, {"Name", "Cancel", "Confirm"}},
                          {settings::Language::zh, {"名称", "取消", "确定"}}};
    for (const auto& c : cases) {
        open(QStringLiteral("<i>plain</i> note"), c.language);
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(part<QLabel>("promptTitle")->text(), "Add to Group");
        EXPECT_EQ(part<QLabel>("promptLabel")->text(), c.texts[0]);
        EXPECT_EQ(part<QPushButton>("promptCancel")->text(), c.texts[1]);
        EXPECT_EQ(part<QPushButton>("promptConfirm")->text(), c.texts[2]);
        // As plain text the note shows its `<i>` tags literally instead of turning italic.
        EXPECT_EQ(part<QLabel>("promptNote")->textFormat(), Qt::PlainText);
        click("promptCancel");
    }
    open();
    EXPECT_EQ(part<QLabel>("promptNote"), nullptr) << "no note, no line for it";
    click("promptCancel");
}

TEST(SnackBarActionTest, ShowsTheActionOnlyWithItsMessageAndRunsIt) {
    QWidget host;
    host.resize(800, 600);
    engine::testing::FakeClock clock;
    settings::SnackBarQueue queue(clock);
    queue.attachHost();
    SnackBarView view(&host);
    view.follow(queue);
    int runs = 0;
    queue.showSnackBar(QStringLiteral("2 nodes added"), std::chrono::milliseconds(4000),
                       settings::SnackBarAction{QStringLiteral("Failed nodes"),
                                                std::make_shared<const std::function<void()>>([&runs] { ++runs; })});
    // Waits behind the first message, so the checks below still see the action, and it gives the
    // view something to move on to once the action has run.
    queue.showSnackBar(QStringLiteral("next"));
    drainEvents();
    ASSERT_FALSE(view.actionButton().isHidden());
    EXPECT_EQ(view.actionButton().text(), "Failed nodes");
    EXPECT_FALSE(view.dismissButton().isHidden()) << "it stays until acted on or dismissed";
    EXPECT_TRUE(view.copyButton().isHidden());
    QTest::mouseClick(&view.actionButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // Acting ends it.
    drainEvents();
    EXPECT_EQ(view.text(), "next");
    // The second message has no action, so the buttons of the first must not linger.
    EXPECT_TRUE(view.actionButton().isHidden());
    EXPECT_TRUE(view.dismissButton().isHidden());
}

// Advice with a command stays, copies the command and goes when dismissed; its text can be selected.
TEST(SnackBarActionTest, ACommandIsCopiedAndTheMessageGoesWhenDismissed) {
    QWidget host;
    host.resize(800, 600);
    engine::testing::FakeClock clock;
    settings::SnackBarQueue queue(clock);
    queue.attachHost();
    SnackBarView view(&host);
    view.follow(queue);
    view.retranslate(settings::AppLocalizations(settings::Language::zh));
    queue.showCopyable(QStringLiteral("TUN 模式需要网络管理权限"), {QStringLiteral("sudo setcap cap_net_admin+ep /opt/x")});
    drainEvents();
    EXPECT_EQ(view.copyButton().text(), QStringLiteral("复制命令"));
    EXPECT_EQ(view.dismissButton().toolTip(), QStringLiteral("关闭"));
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("snackBarText"))->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    QTest::mouseClick(&view.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo setcap cap_net_admin+ep /opt/x"));
    // Far more time than a passing message would get, yet the text must still be there after the
    // drain.
    clock.advance(std::chrono::minutes(10));
    drainEvents();
    EXPECT_EQ(view.text(), QStringLiteral("TUN 模式需要网络管理权限"));
    QTest::mouseClick(&view.dismissButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(queue.current().has_value());
    EXPECT_TRUE(view.isHidden());
}

} // namespace
} // namespace ui
