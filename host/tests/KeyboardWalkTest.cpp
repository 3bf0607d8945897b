#include "ProgramClicks.h"
#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"
#include "Theme.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;

struct KeyboardCase {
    const char* name;
    QSize window;
    settings::Language language;
    settings::ThemeMode theme;
};

QString nameOf(const QWidget& w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w.metaObject()->className()), w.objectName());
}

// What a stop's focus mark rings: the stop, a tab bar's current tab, or a list's current item.
QRect markedPart(QWidget& stop) {
    if (auto* tabs = qobject_cast<QTabBar*>(&stop); tabs && tabs->currentIndex() >= 0)
        return tabs->tabRect(tabs->currentIndex());
    if (auto* view = qobject_cast<QAbstractItemView*>(&stop); view && view->currentIndex().isValid()) {
        const QRect item = view->visualRect(view->currentIndex()) & view->viewport()->rect();
        if (!item.isEmpty()) return item.translated(view->viewport()->mapTo(&stop, QPoint(0, 0)));
    }
    return stop.rect();
}

// The part of the window around a stop where its focus mark shows.
QRect aroundStop(QWidget& stop) {
    return markedPart(stop).translated(stop.mapTo(stop.window(), QPoint(0, 0))).adjusted(-6, -6, 6, 6) &
           stop.window()->rect();
}

// How many pixels around the focused stop stand out by 3:1 or more from what is there without
// the focus: a mark, and not a faint tint, shows the focus.
int markedPixels(QWidget& stop) {
    QWidget& window = *stop.window();
    const QRect around = aroundStop(stop);
    const QImage focused = window.grab(around).toImage();
    stop.clearFocus();
    processEventsFor(30ms);
    const QImage plain = window.grab(around).toImage();
    stop.setFocus(Qt::TabFocusReason);
    processEventsFor(30ms);
    int marked = 0;
    for (int y = 0; y < std::min(focused.height(), plain.height()); ++y)
        for (int x = 0; x < std::min(focused.width(), plain.width()); ++x)
            if (ui::contrastRatio(focused.pixelColor(x, y), plain.pixelColor(x, y)) >= 3.0) ++marked;
    return marked;
}

bool isOpen(const QPointer<QWidget>& box) { return box && box->isVisible(); }

class KeyboardWalk : public ::testing::TestWithParam<KeyboardCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.isRunning());
        program.chooseLanguage(GetParam().language);
        program.chooseTheme(GetParam().theme);
        program.resize(GetParam().window);
        seedEditorRecords(program);
    }

    QWidget* open(const EditorOpener& opener) {
        opener.open(program);
        processEventsFor(200ms);
        QWidget* box = shownEditor(program, opener.isPage);
        // A window manager gives the window back the keyboard once a dialog or menu went.
        if (box && !box->window()->isActiveWindow()) {
            box->window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(box->window()));
        }
        return box;
    }

    ProgramWindow program;
};

// Tab reaches every stop of every editor and dialog, and each shows a mark of 3:1 or more
// against its background.
TEST_P(KeyboardWalk, TabShowsTheFocusOnEveryStop) {
    int stops = 0;
    for (const EditorOpener& opener : programEditorOpeners()) {
        SCOPED_TRACE(opener.name.toStdString());
        QWidget* box = open(opener);
        ASSERT_NE(box, nullptr) << "nothing opened";
        QStringList faults;
        QSet<QWidget*> seen;
        for (int step = 0; step < 40; ++step) {
            QWidget* before = shownFocus();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Tab);
            processEventsFor(30ms);
            QWidget* stop = shownFocus();
            if (!stop) {
                faults << QStringLiteral("Tab left the window");
                break;
            }
            if (stop == before) {
                faults << QStringLiteral("Tab is caught in ") + nameOf(*stop);
                break;
            }
            if (seen.contains(stop)) break;  // round once
            seen.insert(stop);
            ++stops;
            const int marked = markedPixels(*stop);
            const int wanted = std::max(markedPart(*stop).width(), markedPart(*stop).height());
            if (marked < wanted)
                faults << QStringLiteral("%1 shows its focus in %2 pixels of %3").arg(nameOf(*stop)).arg(marked).arg(wanted);
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
        closeShownEditors(program);
    }
    EXPECT_GT(stops, 50) << "the walk reached too few stops to tell";
}

// Enter in a text field presses the editor's main action and never cancels it; Escape leaves
// every dialog and editor page.
TEST_P(KeyboardWalk, EnterDoesTheMainActionAndEscapeLeaves) {
    for (const EditorOpener& opener : programEditorOpeners()) {
        SCOPED_TRACE(opener.name.toStdString());
        QPointer<QWidget> box = open(opener);
        ASSERT_NE(box, nullptr) << "nothing opened";
        QLineEdit* field = nullptr;
        for (QLineEdit* line : box->findChildren<QLineEdit*>())
            if (!field && line->isVisible() && line->isEnabled() && !line->isReadOnly()) field = line;
        if (field) {
            // The main action: the Save, or the button the form made its default.
            bool pressed = false;
            bool hasMain = false;
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                const bool main = button->objectName() == QLatin1String("editorSave") || button->isDefault() ||
                                  button->property("filled").toBool();
                if (!button->isVisible() || !main) continue;
                hasMain = true;
                QObject::connect(button, &QPushButton::clicked, box, [&pressed] { pressed = true; });
            }
            const std::string fieldName = nameOf(*field).toStdString();
            field->setFocus(Qt::TabFocusReason);
            // With something typed, as a user would before Enter: an empty name may be refused.
            if (field->text().isEmpty() && field->echoMode() == QLineEdit::Normal) QTest::keyClicks(field, QStringLiteral("walk"));
            QTest::keyClick(field, Qt::Key_Return);
            processEventsFor(200ms);
            if (!isOpen(box) && !pressed) ADD_FAILURE() << "Enter in " << fieldName << " closed it unsaved";
            if (!hasMain) ADD_FAILURE() << "Enter in " << fieldName << " has no main action to press";
            else if (isOpen(box) && !pressed) ADD_FAILURE() << "Enter in " << fieldName << " did nothing";
            if (!isOpen(box)) box = open(opener);
        }
        // Escape goes back from editors; the program's own pages have their way back in the navigation.
        const bool leaves = qobject_cast<QDialog*>(box) || (box && box->objectName() == QLatin1String("editorFrame"));
        if (box && leaves) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box.data(), Qt::Key_Escape);
            processEventsFor(200ms);
            EXPECT_FALSE(isOpen(box)) << "Escape left it open";
        }
        closeShownEditors(program);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walk, KeyboardWalk,
    ::testing::Values(KeyboardCase{"dialogs_en_light", {800, 600}, settings::Language::en, settings::ThemeMode::light},
                      KeyboardCase{"dialogs_zh_dark", {800, 600}, settings::Language::zh, settings::ThemeMode::dark},
                      KeyboardCase{"pages_en_light", {500, 800}, settings::Language::en, settings::ThemeMode::light},
                      KeyboardCase{"pages_zh_dark", {500, 800}, settings::Language::zh, settings::ThemeMode::dark}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host
