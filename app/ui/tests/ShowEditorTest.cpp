#include "EditorPageHost.h"
#include "FocusOrder.h"
#include "MakeChild.h"
#include "ShowEditor.h"
#include "WindowWidthModel.h"

#include "AppLocalizations.h"
#include "Detach.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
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

    // Opens `form` with a Save that asks `onSave`.
    void openForm(std::unique_ptr<QWidget> form, std::function<bool()> onSave, double width = 800,
                  int preferredWidth = 450) {
        widthModel.setWidth(width);
        EditorOptions options{QStringLiteral("Edit"), true, std::move(onSave)};
        options.maxDialogWidth = preferredWidth;
        engine::detach(run(std::move(form), std::move(options)), QStringLiteral("showEditor"));
        drainEvents();
    }
    QScrollArea* editorScroll() const { return window.findChild<QScrollArea*>(QStringLiteral("editorScroll")); }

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

// A form whose main action is its own button (a login), in either form: Enter in its field
// presses that button and cancels nothing; Escape leaves, the page as the dialog.
TEST_P(EditorForms, EnterPressesTheFormsMainButtonAndEscapeLeaves) {
    if (GetParam().width) widthModel.setWidth(*GetParam().width);
    auto form = std::make_unique<QWidget>();
    auto* line = makeChild<QLineEdit>(form.get());
    auto* other = makeChild<QPushButton>(form.get(), QStringLiteral("Other"));
    auto* main = makeChild<QPushButton>(form.get(), QStringLiteral("Login"));
    main->setDefault(true);
    auto column = std::make_unique<QVBoxLayout>();
    column->addWidget(line);
    column->addWidget(other);
    column->addWidget(main);
    form->setLayout(column.release());
    int pressed = 0;
    int otherPressed = 0;
    QObject::connect(main, &QPushButton::clicked, [&pressed] { ++pressed; });
    QObject::connect(other, &QPushButton::clicked, [&otherPressed] { ++otherPressed; });
    EditorOptions options;
    options.title = QStringLiteral("Login");
    engine::detach(run(std::move(form), std::move(options)), QStringLiteral("showEditor"));
    drainEvents();

    line->setFocus();
    QTest::keyClick(line, Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(pressed, 1);
    ASSERT_FALSE(result.has_value()) << "Enter closed the editor";
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(otherPressed, 1) << "Enter on a focused button presses it";
    EXPECT_EQ(pressed, 1);

    QTest::keyClick(line, Qt::Key_Escape);
    drainEvents();
    EXPECT_EQ(result, false);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(stack->currentWidget(), home);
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

// The keyboard goes back to what opened the pages, not to the window's first stop: the page
// below is shown before the closed one hides.
TEST_F(ShowEditorTest, APageClosedUnderANewerOneLeavesTheNewerOneGoingBackHome) {
    // Without a way back Qt hands the focus on to the window's first stop.
    makeChild<QPushButton>(home)->show();
    auto* opener = makeChild<QPushButton>(home);
    opener->move(0, 40);
    opener->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto pageWithField = [] {
        auto page = std::make_unique<QWidget>();
        makeChild<QLineEdit>(page.get());
        return page;
    };
    const auto showFocused = [&](std::unique_ptr<QWidget> page) {
        QWidget* shown = page.get();
        host.showPage(std::move(page));
        shown->findChild<QLineEdit*>()->setFocus();
        return shown;
    };
    opener->setFocus();
    QWidget* first = showFocused(pageWithField());
    QWidget* second = showFocused(pageWithField());
    host.closePage(*first);
    EXPECT_EQ(stack->currentWidget(), second);
    host.closePage(*second);
    EXPECT_EQ(stack->currentWidget(), home);
    EXPECT_EQ(QApplication::focusWidget(), opener);
}

// A column of line edits named "field 0" … in the order they show; `made` gives the order in
// which they are made, so the widgets' own order differs from what the eye sees.
std::unique_ptr<QWidget> fieldColumn(const std::vector<int>& made, int minimumWidth = 0) {
    auto form = std::make_unique<QWidget>();
    form->setMinimumWidth(minimumWidth);
    auto* column = makeChild<QVBoxLayout>(form.get());
    std::vector<QLineEdit*> fields(made.size());
    for (const int shown : made) {
        fields[static_cast<std::size_t>(shown)] = makeChild<QLineEdit>(form.get());
        fields[static_cast<std::size_t>(shown)]->setObjectName(QStringLiteral("field %1").arg(shown));
        fields[static_cast<std::size_t>(shown)]->setMinimumHeight(40);
    }
    for (QLineEdit* field : fields) column->addWidget(field);
    return form;
}

struct FitCase {
    const char* name;
    int fields;
    int minimumWidth;
    int preferredWidth;
    int expectedWidth;  // of the scrolled content
    bool scrolls;
};

class DialogFits : public ShowEditorTest, public ::testing::WithParamInterface<FitCase> {};

// The dialog is as wide as its form asks and as tall as the form, up to the window (800x600,
// less a margin); beyond that it scrolls, and only down.
TEST_P(DialogFits, TakesTheFormsSizeUpToTheWindow) {
    std::vector<int> made(static_cast<std::size_t>(GetParam().fields));
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = static_cast<int>(i);
    openForm(fieldColumn(made, GetParam().minimumWidth), [] { return false; }, 800, GetParam().preferredWidth);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_LE(dialog()->width(), 800 - 32);
    EXPECT_LE(dialog()->height(), 600 - 32);
    EXPECT_EQ(editorScroll()->widget()->width(), GetParam().expectedWidth);
    EXPECT_EQ(editorScroll()->verticalScrollBar()->isVisible(), GetParam().scrolls);
    EXPECT_FALSE(editorScroll()->horizontalScrollBar()->isVisible());
    const QPoint centre = dialog()->geometry().center();
    EXPECT_NEAR(centre.x(), window.geometry().center().x(), 2);
}

INSTANTIATE_TEST_SUITE_P(Forms, DialogFits,
                         ::testing::Values(FitCase{"short", 3, 0, 450, 450, false},
                                           FitCase{"wider_than_asked", 3, 560, 450, 560, false},
                                           FitCase{"taller_than_the_window", 20, 0, 450, 450, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A dialog opens in its first field; Tab goes down the fields as they show, whatever order
// they were made in, past a hidden one, and the scroll area is no stop of its own.
TEST_F(ShowEditorTest, FocusStartsInTheFirstFieldAndTabFollowsWhatShows) {
    openForm(fieldColumn({2, 0, 3, 1}), [] { return false; });
    ASSERT_NE(dialog(), nullptr);
    dialog()->findChild<QLineEdit*>(QStringLiteral("field 2"))->hide();
    drainEvents();
    QStringList visited{dialog()->focusWidget()->objectName()};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(dialog()->focusWidget(), Qt::Key_Tab);
        visited << dialog()->focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"field 0", "field 1", "field 3", "editorCancel", "editorSave"}));
}

// A refused save, by the button or by Enter, brings the first field marked invalid into view
// and gives it the focus.
TEST_F(ShowEditorTest, ARefusedSaveBringsTheFirstInvalidFieldIntoView) {
    std::vector<int> made(20);
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = static_cast<int>(i);
    auto form = fieldColumn(made);
    QWidget* shownForm = form.get();
    int saves = 0;
    openForm(std::move(form), [&] {
        ++saves;
        for (const char* name : {"field 17", "field 18"})
            markFieldInvalid(*shownForm->findChild<QLineEdit*>(QString::fromLatin1(name)), true);
        return false;
    });
    ASSERT_NE(dialog(), nullptr);
    ASSERT_TRUE(editorScroll()->verticalScrollBar()->isVisible());
    auto* invalid = shownForm->findChild<QLineEdit*>(QStringLiteral("field 17"));
    const auto inView = [&] {
        const QRect shown(invalid->mapTo(editorScroll()->viewport(), QPoint(0, 0)), invalid->size());
        return editorScroll()->viewport()->rect().contains(shown);
    };
    EXPECT_FALSE(inView());
    QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("editorSave")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(dialog()->focusWidget(), invalid);
    EXPECT_TRUE(inView());

    dialog()->findChild<QLineEdit*>(QStringLiteral("field 0"))->setFocus();
    editorScroll()->verticalScrollBar()->setValue(0);
    QTest::keyClick(dialog()->focusWidget(), Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(dialog()->focusWidget(), invalid);
    EXPECT_TRUE(inView());
}

} // namespace
} // namespace ui
