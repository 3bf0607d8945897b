#include "DialogFrame.h"
#include "MakeChild.h"
#include "SnackBarView.h"

#include "Clock.h"
#include "SnackBarQueue.h"
#include "TestSupport.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ui {
namespace {

using engine::testing::drainEvents;

// An 800x600 page whose action bar at the bottom shows only while something is chosen.
class SnackBarPlacementTest : public ::testing::Test {
protected:
    SnackBarPlacementTest() {
        auto* column = makeChild<QVBoxLayout>(&host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        column->addWidget(bar);
        bar->setFixedHeight(48);
        auto* row = makeChild<QVBoxLayout>(bar);
        row->addWidget(remove);
        keepSnackBarClearOf(*bar);
        bar->hide();
        host.resize(800, 600);
        host.show();
        drainEvents();
        settings::SnackBarMessage message;
        message.text = QStringLiteral("Failed to delete the nodes");
        view->showMessage(message);
        drainEvents();
    }
    QRect barPlace() const { return QRect(bar->mapTo(&host, QPoint(0, 0)), bar->size()); }

    QWidget host;
    QWidget* bar = makeChild<QWidget>(&host);
    QPushButton* remove = makeChild<QPushButton>(bar);
    SnackBarView* view = makeChild<SnackBarView>(&host);
};

// The message moves above the bar when the bar shows, back down when it hides, and a tap on the
// bar's button reaches the button.
TEST_F(SnackBarPlacementTest, StaysAboveAnActionBarAsItComesAndGoes) {
    const QRect alone = view->geometry();
    EXPECT_EQ(alone.bottom(), 600 - 16 - 1);
    bar->show();
    drainEvents();
    EXPECT_FALSE(view->geometry().intersects(barPlace()));
    EXPECT_EQ(view->geometry().bottom(), barPlace().top() - 16 - 1);
    int taps = 0;
    QObject::connect(remove, &QPushButton::clicked, [&] { ++taps; });
    // Through the window, so the tap goes to whatever lies under it.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, remove->mapTo(&host, remove->rect().center()));
    EXPECT_EQ(taps, 1);
    bar->hide();
    drainEvents();
    EXPECT_EQ(view->geometry(), alone);
}

// A message said while a dialog is open shows over the dialog, where the user is, not behind it
// on the dimmed window; it goes back to the window when the dialog closes, however it closes.
TEST(SnackBarOverDialog, AMessageShowsOverTheOpenDialogAndComesBackAfter) {
    QWidget window;
    window.resize(800, 600);
    auto* view = makeChild<SnackBarView>(&window);
    window.show();
    const settings::AppLocalizations texts(settings::Language::en);
    const auto isOnTop = [&](QWidget& over) {
        const QPoint centre = view->mapTo(&over, view->rect().center());
        QWidget* hit = over.childAt(centre);
        return hit == view || (hit && view->isAncestorOf(hit));
    };
    settings::SnackBarMessage message;
    message.text = QStringLiteral("No keyring: the password was not saved");
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "the dialog is deleted while shown" : "the dialog is closed");
        QPointer<QDialog> dialog = makeChild<QDialog>(&window);
        auto* column = makeChild<QVBoxLayout>(dialog.data());
        column->addStretch(1);
        auto* save = makeChild<QPushButton>(dialog.data());
        save->setText(QStringLiteral("Save"));
        column->addWidget(save);
        frameDialog(*dialog, window, QStringLiteral("Add Server"), texts);
        dialog->resize(420, 360);
        dialog->open();
        drainEvents();
        view->showMessage(message);
        drainEvents();
        EXPECT_EQ(view->window(), dialog.data());
        EXPECT_TRUE(view->isVisible());
        EXPECT_TRUE(dialog->rect().contains(view->geometry())) << "inside the dialog";
        EXPECT_TRUE(isOnTop(*dialog)) << "above the dialog's own widgets";
        EXPECT_FALSE(view->geometry().intersects(save->geometry())) << "clear of the dialog's buttons";

        if (deleted) delete dialog.data();
        else dialog->reject();
        drainEvents();
        EXPECT_EQ(view->window(), &window);
        EXPECT_TRUE(view->isVisible()) << "the message still shows, on the window";
        EXPECT_EQ(view->geometry().bottom(), 600 - 16 - 1);
        EXPECT_TRUE(isOnTop(window));
        view->showMessage(std::nullopt);
        if (dialog) delete dialog.data();
    }
}

// A language switch takes away what shows and waits, worded in the language before; what comes
// after shows.
TEST(SnackBarLanguage, ASwitchDropsTheMessagesOfTheLanguageBefore) {
    engine::SystemClock clock;
    settings::SnackBarQueue queue(clock);
    queue.attachHost();
    QWidget host;
    host.resize(800, 600);
    auto* view = makeChild<SnackBarView>(&host);
    view->follow(queue);
    view->retranslate(settings::AppLocalizations(settings::Language::zh));
    host.show();
    queue.showCopyable(QStringLiteral("无法打开 https://ombrix.app"),
                       settings::SnackBarCopy{QStringLiteral("https://ombrix.app"), settings::SnackBarCopy::Kind::address});
    queue.showSnackBar(QStringLiteral("已删除1个不可用节点"));
    drainEvents();
    ASSERT_TRUE(view->isVisible());

    view->retranslate(settings::AppLocalizations(settings::Language::zh));
    EXPECT_TRUE(view->isVisible()) << "the same language keeps them";
    view->retranslate(settings::AppLocalizations(settings::Language::en));
    drainEvents();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(queue.waitingCount(), 0u);
    queue.showSnackBar(QStringLiteral("Deleted 1 unusable node"));
    drainEvents();
    EXPECT_TRUE(view->isVisible());
}

} // namespace
} // namespace ui
