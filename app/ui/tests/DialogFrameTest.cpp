#include "DialogFrame.h"
#include "MakeChild.h"

#include "AppLocalizations.h"
#include "TestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace ui {
namespace {

using engine::testing::drainEvents;

// A framed dialog: the program's own frame, a heading for the desktop, the window dimmed and
// deaf behind it until it goes, and a close button in its corner that cancels.
TEST(DialogFrame, FramesTheDialogDimsTheWindowAndClosesFromItsCorner) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    const settings::AppLocalizations texts(settings::Language::zh);
    auto* dialog = makeChild<QDialog>(&window);
    frameDialog(*dialog, window, QStringLiteral("失败节点"), texts);
    dialog->resize(400, 300);
    dialog->open();
    drainEvents();

    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("失败节点"));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    QPointer<QWidget> backdrop = window.findChild<QWidget*>(QStringLiteral("dialogBackdrop"));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_EQ(backdrop->geometry(), window.rect());
    window.resize(900, 700);
    drainEvents();
    EXPECT_EQ(backdrop->geometry(), window.rect()) << "the backdrop follows the window";

    auto* close = dialog->findChild<QToolButton*>(QStringLiteral("dialogClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("关闭"));
    EXPECT_TRUE(dialog->rect().contains(close->geometry()));
    EXPECT_GT(close->x(), dialog->width() / 2) << "in the top right corner";
    EXPECT_LT(close->y(), 20);
    QTest::mouseClick(close, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(backdrop.isNull()) << "the backdrop goes with the dialog";
}

// Enter in a framed dialog's field presses its main (filled) button, never the Cancel laid out
// before it, whichever widget had the focus as it opened.
TEST(DialogFrame, EnterPressesTheMainButtonNotTheFirst) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto* dialog = makeChild<QDialog>(&window);
    auto column = std::make_unique<QVBoxLayout>();
    auto* name = makeChild<QLineEdit>(dialog);
    column->addWidget(name);
    auto* cancel = makeChild<QPushButton>(dialog, QStringLiteral("Cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(cancel);
    auto* confirm = makeChild<QPushButton>(dialog, QStringLiteral("Confirm"));
    confirm->setProperty("filled", true);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(confirm);
    dialog->setLayout(column.release());
    frameDialog(*dialog, window, QStringLiteral("Add"), settings::AppLocalizations(settings::Language::en));
    dialog->open();
    drainEvents();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Play"));
    QTest::keyClick(name, Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// A window made narrower under an open dialog keeps the dialog, with its close button, inside it.
TEST(DialogFrame, ADialogStaysInsideAWindowMadeSmallerUnderIt) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto* dialog = makeChild<QDialog>(&window);
    frameDialog(*dialog, window, QStringLiteral("fmtlib"), settings::AppLocalizations(settings::Language::en));
    dialog->resize(700, 500);
    dialog->open();
    drainEvents();
    window.resize(500, 700);
    drainEvents();
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_TRUE(inside.contains(dialog->geometry())) << dialog->width() << "x" << dialog->height();
    auto* close = dialog->findChild<QToolButton*>(QStringLiteral("dialogClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(inside.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
}

// A tap on the dimmed window never reaches the page under it; it closes a dialog framed to close
// so, and no other.
TEST(DialogFrame, ATapBesideTheDialogClosesItOnlyWhenAsked) {
    const settings::AppLocalizations texts(settings::Language::en);
    for (const auto& [outside, closes] : {std::pair{OutsideTap::ignored, false}, std::pair{OutsideTap::closes, true}}) {
        SCOPED_TRACE(closes ? "closes" : "ignored");
        QWidget window;
        window.resize(800, 600);
        auto* under = makeChild<QToolButton>(&window);
        under->setGeometry(0, 0, 40, 40);
        int pressed = 0;
        QObject::connect(under, &QToolButton::clicked, [&] { ++pressed; });
        window.show();
        auto* dialog = makeChild<QDialog>(&window);
        frameDialog(*dialog, window, QStringLiteral("Details"), texts, outside);
        dialog->resize(300, 200);
        dialog->open();
        drainEvents();
        auto* backdrop = window.findChild<QWidget*>(QStringLiteral("dialogBackdrop"));
        ASSERT_NE(backdrop, nullptr);
        QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(20, 20));
        drainEvents();
        EXPECT_EQ(dialog->isVisible(), !closes);
        if (closes) {
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
        EXPECT_EQ(pressed, 0) << "the tap reached the page";
    }
}

} // namespace
} // namespace ui
