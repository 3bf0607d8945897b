#pragma once

#include "EditorPlace.h"
#include "FormFixtures.h"

#include "EditorPageHost.h"
#include "FakeClock.h"
#include "MakeChild.h"
#include "SnackBarQueue.h"
#include "WindowWidthModel.h"

#include <QDialog>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace nodes::testing {

// The control of a field, found under `root` by its key; null when that field is not on screen.
template <typename T>
T* control(const QWidget& root, const QString& key) {
    return root.findChild<T*>(key);
}

// The message shown under the field; empty while its line is hidden.
QString messageUnder(const QWidget& root, const QString& key);

// Every message on screen as "key: message" lines, for a failure's report.
QString shownMessages(const QWidget& root);

// As the user does it: text typed into a line or text box, an entry chosen by its text, a click.
void typeInto(const QWidget& root, const QString& key, const QString& text);
void chooseEntry(const QWidget& root, const QString& key, const QString& entry);
void clickOn(const QWidget& root, const QString& key);

// Every control on screen gets its own value again from the user: each text retyped, each switch
// flipped twice. A control that shows one field and writes another changes the node.
void retypeEveryField(const QWidget& root);

// A window as the root makes it: a stack of covering pages over its home, and the snack bars.
class EditorHostTest : public ::testing::Test {
protected:
    EditorHostTest();

    // Opens editors over a window this wide: 600 and more as a dialog, below as a page.
    EditorPlace placeAt(double width, settings::Language language = settings::Language::en);
    // The shown dialog, or null.
    QDialog* dialog() const { return window.findChild<QDialog*>(QStringLiteral("editorDialog")); }
    // The editor's frame as shown: the dialog, or the page on top of the stack.
    QWidget* frame() const;
    QString snackBarText() const;

    QWidget window;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&window);
    QWidget* home = ui::makeChild<QWidget>(stack);
    ui::WindowWidthModel width;
    ui::StackedEditorPageHost pages{*stack};
    engine::testing::FakeClock clock;
    settings::SnackBarQueue snackBars{clock};
};

} // namespace nodes::testing
