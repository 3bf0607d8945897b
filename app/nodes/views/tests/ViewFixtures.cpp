/*
 * Helpers with which view tests work a form by key: they find a control under a root widget, then
 * type, choose, click or read its message. A missing control is recorded as a non-fatal test
 * failure and the helper returns, so the test goes on. The fixture shows a window over a stack
 * with a home page, and its methods tell which editor is in front of that page and which snack bar
 * text is current.
 */
#include "ViewFixtures.h"

#include "ToggleSwitch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace nodes::testing {

QString messageUnder(const QWidget& root, const QString& key) {
    // The label's name is the key plus a suffix, as in "subscription.link#message". An empty
    // result means a hidden label, or a missing one, which also fails the test.
    const auto* line = root.findChild<QLabel*>(key + QStringLiteral("#message"));
    if (line == nullptr) {
        ADD_FAILURE() << "no message line for " << key.toStdString();
        return {};
    }
    return line->isHidden() ? QString() : line->text();
}

QString shownMessages(const QWidget& root) {
    QStringList lines;
    for (const auto* line : root.findChildren<QLabel*>()) {
        // "#message" is 8 characters long, so chopped(8) gives back the key:
        // "subscription.link#message" is listed as "subscription.link: " and its text.
        if (line->objectName().endsWith(QStringLiteral("#message")) && !line->isHidden())
            lines << line->objectName().chopped(8) + QStringLiteral(": ") + line->text();
    }
    return lines.join(QLatin1Char('\n'));
}

// A line edit gets real key events, so its validator and textEdited signal take part; a plain text
// box gets the text in one insertion. Both are cleared first, so an empty text just empties the
// field.
void typeInto(const QWidget& root, const QString& key, const QString& text) {
    if (auto* line = control<QLineEdit>(root, key)) {
        line->clear();
        QTest::keyClicks(line, text);
    } else if (auto* box = control<QPlainTextEdit>(root, key)) {
        box->clear();
        box->insertPlainText(text);
    } else {
        ADD_FAILURE() << "no text field " << key.toStdString();
    }
}

void chooseEntry(const QWidget& root, const QString& key, const QString& entry) {
    auto* box = control<QComboBox>(root, key);
    if (box == nullptr) {
        ADD_FAILURE() << "no dropdown " << key.toStdString();
        return;
    }
    // Matches the whole entry, case included, and gives -1 when there is none.
    const int index = box->findText(entry);
    if (index < 0) {
        ADD_FAILURE() << "no entry " << entry.toStdString() << " in " << key.toStdString();
        return;
    }
    // Emits currentIndexChanged but not activated, and nothing at all if the entry was already
    // current.
    box->setCurrentIndex(index);
}

void clickOn(const QWidget& root, const QString& key) {
    auto* button = control<QAbstractButton>(root, key);
    if (button == nullptr) {
        ADD_FAILURE() << "no button " << key.toStdString();
        return;
    }
    // Sent as a mouse event rather than through click(), so it reaches the button as a user's
    // click would.
    QTest::mouseClick(button, Qt::LeftButton);
}

// Makes the fields signal a change while ending with the values they had, so a form's handlers run
// without a real edit.
void retypeEveryField(const QWidget& root) {
    for (auto* line : root.findChildren<QLineEdit*>()) {
        if (line->isReadOnly() || line->objectName().isEmpty()) continue;
        const QString text = line->text();
        // Cleared first because setting an equal text would emit no textChanged.
        line->clear();
        line->setText(text);
    }
    for (auto* box : root.findChildren<QPlainTextEdit*>()) {
        if (box->isReadOnly()) continue;
        const QString text = box->toPlainText();
        box->clear();
        box->setPlainText(text);
    }
    for (auto* toggle : root.findChildren<ui::ToggleSwitch*>()) {
        // The second click turns the switch back to where it was.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTest::mouseClick(toggle, Qt::LeftButton);
    }
}

EditorHostTest::EditorHostTest() {
    window.resize(1000, 700);
    stack->resize(1000, 700);
    // The first widget added to a QStackedWidget becomes current, so frame() starts out as null.
    stack->addWidget(home);
    window.show();
    snackBars.attachHost();
}

EditorPlace EditorHostTest::placeAt(double windowWidth, settings::Language language) {
    // Only the width object changes; the window keeps its size of 1000 by 700.
    width.setWidth(windowWidth);
    return EditorPlace{window, width, pages, snackBars, settings::AppLocalizations(language)};
}

QWidget* EditorHostTest::frame() const {
    // The dialog comes first, since the stack can still be showing home beneath it.
    if (QDialog* shown = dialog()) return shown;
    return stack->currentWidget() != home ? stack->currentWidget() : nullptr;
}

QString EditorHostTest::snackBarText() const {
    const auto message = snackBars.current();
    return message ? message->text : QString();
}

} // namespace nodes::testing
