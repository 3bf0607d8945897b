#include "ProgramEditors.h"
#include "ProgramMessages.h"
#include "ProgramWindow.h"

#include "AppRoot.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace host {
namespace {

// Every dialog of the program at the default window, editors and messages alike: the kit's frame
// with its close button over the dimmed window, a heading for the desktop that is not the
// program's name, and Escape to leave it.
TEST(DialogFrameWalk, EveryDialogIsFramedHeadedAndNamed) {
    ProgramWindow program;
    ASSERT_TRUE(program.isRunning());
    program.chooseLanguage(settings::Language::en);
    program.resize({800, 600});
    seedEditorRecords(program);
    seedMessageRecords(program);
    struct Opened {
        EditorOpener opener;
        bool isMessage;
    };
    QList<Opened> openers;
    for (const EditorOpener& opener : programEditorOpeners()) openers.append({opener, false});
    for (const EditorOpener& opener : programMessageOpeners()) openers.append({opener, true});
    int dialogs = 0;
    for (const auto& [opener, isMessage] : openers) {
        SCOPED_TRACE(opener.name.toStdString());
        opener.open(program);
        engine::testing::processEventsFor(std::chrono::milliseconds(200));
        auto* dialog = qobject_cast<QDialog*>(shownEditor(program, opener.isPage));
        if (isMessage) {
            EXPECT_NE(dialog, nullptr) << "opened no dialog";
        }
        if (dialog) {
            ++dialogs;
            EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint)) << "a frame of the window manager";
            EXPECT_FALSE(dialog->windowTitle().isEmpty()) << "the desktop names it after the program";
            EXPECT_NE(dialog->windowTitle().toLower(), QStringLiteral("ombrix")) << "named after the program";
            EXPECT_NE(dialog->findChild<QToolButton*>(QStringLiteral("dialogClose")), nullptr) << "no close button";
            EXPECT_NE(program.root().window()->findChild<QWidget*>(QStringLiteral("dialogBackdrop")), nullptr)
                << "the window behind is not dimmed";
            const QPointer<QDialog> shown(dialog);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == dialog ? focus : dialog, Qt::Key_Escape);
            engine::testing::processEventsFor(std::chrono::milliseconds(100));
            EXPECT_TRUE(!shown || !shown->isVisible()) << "Escape left it open";
        }
        closeShownEditors(program);
    }
    EXPECT_GT(dialogs, 18);
}

} // namespace
} // namespace host
