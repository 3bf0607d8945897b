#include "EditorPageHost.h"
#include "MakeChild.h"
#include "ShowEditor.h"
#include "WindowWidthModel.h"

#include "AppLocalizations.h"
#include "Detach.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace ui {
namespace {

using engine::testing::drainEvents;

// A window whose covering stack starts with its home widget, as the root's does.
class ShowEditorTest : public ::testing::Test {
protected:
    ShowEditorTest() {
        window.resize(800, 600);
        stack->resize(800, 600);
        stack->addWidget(home);
        window.show();
    }

    // Opens a line-edit editor; saving succeeds once the text is not empty.
    void open(std::optional<double> width, bool showSave = true, std::optional<int> dialogAboveWidth = {}) {
        if (width) widthModel.setWidth(*width);
        auto editor = std::make_unique<QLineEdit>();
        editor->setObjectName(QStringLiteral("field"));
        field = editor.get();
        EditorOptions options{QStringLiteral("Edit name"), showSave, [this] {
                                  saved = field->text();
                                  return !field->text().isEmpty();
                              }};
        if (dialogAboveWidth) {
            options.saveLabel = QStringLiteral("Deploy");
            options.cancelLabel = QStringLiteral("Close");
            options.dialogAboveWidth = dialogAboveWidth;
        }
        engine::detach(run(std::move(editor), std::move(options)), QStringLiteral("showEditor"));
        drainEvents();
    }

    QCoro::Task<> run(std::unique_ptr<QWidget> editor, EditorOptions options) {
        result = co_await showEditor(window, widthModel, host, std::move(editor), std::move(options), texts);
    }

    QDialog* dialog() const { return window.findChild<QDialog*>(QStringLiteral("editorDialog")); }

    QWidget window;
    QStackedWidget* stack = makeChild<QStackedWidget>(&window);
    QWidget* home = makeChild<QWidget>(stack);
    WindowWidthModel widthModel;
    StackedEditorPageHost host{*stack};
    settings::AppLocalizations texts{settings::Language::en};
    QLineEdit* field = nullptr;
    std::optional<bool> result;
    QString saved;
};

struct Form {
    std::optional<double> width;
    bool dialog;
};

class EditorForms : public ShowEditorTest, public ::testing::WithParamInterface<Form> {};

// 600 and up is wide; below it, or before the first layout, the editor is a page.
TEST_P(EditorForms, OpensInTheFormTheWidthPicks) {
    open(GetParam().width);
    EXPECT_EQ(dialog() != nullptr, GetParam().dialog);
    EXPECT_EQ(stack->currentWidget() != home, !GetParam().dialog);
    EXPECT_FALSE(result.has_value());
}

// The window goes while the editor is open, as at quit: the task ends unsaved instead of waiting
// for ever on a frame that is gone, and touches nothing that went with it.
TEST_P(EditorForms, AnEditorGoneWithWhatItWasShownOverEndsUnsaved) {
    open(GetParam().width);
    QWidget* shownOver = GetParam().dialog ? static_cast<QWidget*>(dialog()) : stack;  // a page's host goes with it
    shownOver->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(result, false);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("editorFrame")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Widths, EditorForms,
                         ::testing::Values(Form{600, true}, Form{1200, true}, Form{599, false}, Form{std::nullopt, false}));

TEST_F(ShowEditorTest, ADialogClosesOnlyOnAValidSaveAndThenCompletesSaved) {
    open(800);
    ASSERT_NE(dialog(), nullptr);
    auto* save = dialog()->findChild<QPushButton*>(QStringLiteral("editorSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Save"));
    QTest::mouseClick(save, Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(result.has_value()) << "an invalid form keeps the editor open";
    EXPECT_NE(dialog(), nullptr);
    field->setText(QStringLiteral("node 1"));
    QTest::mouseClick(save, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(result, true);
    EXPECT_EQ(saved, QStringLiteral("node 1"));
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(ShowEditorTest, CancelAndEscapeCloseADialogWithoutAResult) {
    open(800);
    QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("editorCancel")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(result, false);
    EXPECT_EQ(dialog(), nullptr);

    result.reset();
    open(800);
    dialog()->reject();
    drainEvents();
    EXPECT_EQ(result, false);
}

TEST_F(ShowEditorTest, APageGoesBackToWhatWasShownAndSavesFromItsTitleBar) {
    open(500);
    QWidget* page = stack->currentWidget();
    ASSERT_NE(page, home);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("backButton")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(result, false);
    EXPECT_EQ(stack->currentWidget(), home);
    EXPECT_EQ(stack->count(), 1);

    result.reset();
    open(500);
    field->setText(QStringLiteral("node 2"));
    QTest::mouseClick(stack->currentWidget()->findChild<QPushButton*>(QStringLiteral("editorSave")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(result, true);
    EXPECT_EQ(stack->currentWidget(), home);
}

TEST_F(ShowEditorTest, WithoutSaveOnlyClosingIsOffered) {
    open(800, false);
    EXPECT_EQ(dialog()->findChild<QPushButton*>(QStringLiteral("editorSave")), nullptr);
    EXPECT_NE(dialog()->findChild<QPushButton*>(QStringLiteral("editorCancel")), nullptr);
}

// A confirmation wants the page up to a width of its own and names both actions.
TEST_F(ShowEditorTest, AConfirmationNamesItsActionsAndTakesThePageUpToItsWidth) {
    open(600, true, 600);
    ASSERT_EQ(dialog(), nullptr);
    QWidget* page = stack->currentWidget();
    ASSERT_NE(page, home);
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("editorSave"))->text(), QStringLiteral("Deploy"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("editorCancel")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(result, false);
    EXPECT_EQ(stack->currentWidget(), home);

    result.reset();
    open(601, true, 600);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QPushButton*>(QStringLiteral("editorCancel"))->text(), QStringLiteral("Close"));
    EXPECT_EQ(dialog()->findChild<QPushButton*>(QStringLiteral("editorSave"))->text(), QStringLiteral("Deploy"));
}

TEST_F(ShowEditorTest, APageClosedUnderANewerOneLeavesTheNewerOneGoingBackHome) {
    auto owned = std::make_unique<QWidget>();
    QWidget* first = owned.get();
    host.showPage(std::move(owned));
    auto second = std::make_unique<QWidget>();
    QWidget* secondPage = second.get();
    host.showPage(std::move(second));
    host.closePage(*first);
    EXPECT_EQ(stack->currentWidget(), secondPage);
    host.closePage(*secondPage);
    EXPECT_EQ(stack->currentWidget(), home);
}

} // namespace
} // namespace ui
