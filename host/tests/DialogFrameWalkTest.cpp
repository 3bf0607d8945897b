#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"

#include "TestSupport.h"

#include <QDialog>
#include <QToolButton>

#include <gtest/gtest.h>

namespace host {
namespace {

// Every dialog of the program at the default window: the kit's frame with its close button over
// the dimmed window, a heading, and the desktop told its name rather than the program's.
TEST(DialogFrameWalk, EveryDialogIsFramedHeadedAndNamed) {
    ProgramWindow program;
    ASSERT_TRUE(program.isRunning());
    program.chooseLanguage(settings::Language::en);
    program.resize({800, 600});
    seedEditorRecords(program);
    int dialogs = 0;
    for (const EditorOpener& opener : programEditorOpeners()) {
        SCOPED_TRACE(opener.name.toStdString());
        opener.open(program);
        engine::testing::processEventsFor(std::chrono::milliseconds(200));
        auto* dialog = qobject_cast<QDialog*>(shownEditor(program, opener.isPage));
        if (dialog) {
            ++dialogs;
            EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint)) << "a frame of the window manager";
            EXPECT_FALSE(dialog->windowTitle().isEmpty()) << "the desktop names it after the program";
            EXPECT_NE(dialog->findChild<QToolButton*>(QStringLiteral("dialogClose")), nullptr) << "no close button";
            EXPECT_NE(program.root().window()->findChild<QWidget*>(QStringLiteral("dialogBackdrop")), nullptr)
                << "the window behind is not dimmed";
        }
        closeShownEditors(program);
    }
    EXPECT_GT(dialogs, 10);
}

} // namespace
} // namespace host
