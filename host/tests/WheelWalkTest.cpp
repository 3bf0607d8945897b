#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"

#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;

struct WheelCase {
    const char* name;
    QSize window;
};

QString valueOf(const QWidget& input) {
    if (auto* box = qobject_cast<const QComboBox*>(&input)) return QString::number(box->currentIndex()) + box->currentText();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(&input)) return spin->text();
    return QString::number(static_cast<const QAbstractSlider&>(input).value());
}

QAbstractScrollArea* scrollingForm(QWidget& input) {
    for (QWidget* up = input.parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up) return area;
    return nullptr;
}

bool isValueInput(const QWidget& w) {
    return qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w) ||
           (qobject_cast<const QAbstractSlider*>(&w) && !qobject_cast<const QScrollBar*>(&w));
}

// The drop-downs, spin boxes and sliders a form scrolls.
QList<QPointer<QWidget>> valueInputs(QWidget& box) {
    QList<QPointer<QWidget>> out;
    for (QWidget* w : box.findChildren<QWidget*>())
        if (isValueInput(*w) && w->isVisible() && w->isEnabled() && scrollingForm(*w)) out << w;
    return out;
}

// The value input the editor focused as it opened (the drop-down or spin box of its focused line),
// if its first stop is one.
QWidget* focusedValueInput() {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget())
        if (isValueInput(*w)) return w;
    return nullptr;
}

// One wheel notch over the middle of `input`, as the window system delivers it: to the widget
// under the pointer, passed on to the parents while none takes it.
void turnWheelOver(QWidget& input, bool down) {
    QWidget* window = input.window();
    const QPoint at = input.mapTo(window, input.rect().center());
    QWidget* under = window->childAt(at);
    if (!under) under = window;
    QWheelEvent wheel(under->mapFrom(window, QPointF(at)), window->mapToGlobal(QPointF(at)), QPoint(),
                      QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(under, &wheel);
    engine::testing::processEventsFor(30ms);
}

class WheelWalk : public ::testing::TestWithParam<WheelCase> {};

// Every editor and dialog, as a dialog and as a page: over each drop-down, spin box and slider
// the user has not focused, the first stop the editor focused as it opened among them, the wheel
// scrolls the form and leaves the value as it was.
TEST_P(WheelWalk, TheWheelScrollsTheFormAndTurnsNoUnfocusedValue) {
    ProgramWindow program;
    ASSERT_TRUE(program.isRunning());
    program.resize(GetParam().window);
    seedEditorRecords(program);
    int turned = 0;
    int firstStops = 0;
    for (const EditorOpener& opener : programEditorOpeners()) {
        SCOPED_TRACE(opener.name.toStdString());
        opener.open(program);
        engine::testing::processEventsFor(200ms);
        QWidget* box = shownEditor(program, opener.isPage);
        ASSERT_NE(box, nullptr) << "nothing opened";
        QStringList faults;
        // The focus the editor gave its first stop is not the user's: a notch over it, as the
        // user scrolls the form just opened, leaves it as it was.
        if (QPointer<QWidget> first = focusedValueInput()) {
            const QString before = valueOf(*first);
            const QString name = QStringLiteral("first stop %1 \"%2\" (%3)")
                                     .arg(QString::fromLatin1(first->metaObject()->className()), first->objectName(), before);
            turnWheelOver(*first, true);
            ++firstStops;
            if (!first) faults << name + QStringLiteral(" went away under the wheel");
            else if (valueOf(*first) != before) faults << name + QStringLiteral(" turned to ") + valueOf(*first);
        }
        for (const QPointer<QWidget>& input : valueInputs(*box)) {
            if (!input || !input->isVisible()) continue;
            if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
            QAbstractScrollArea* area = scrollingForm(*input);
            // Into view first, as a user scrolling to it would have it.
            if (auto* scroll = qobject_cast<QScrollArea*>(area)) scroll->ensureWidgetVisible(input, 0, 0);
            engine::testing::processEventsFor(30ms);
            QScrollBar* bar = area->verticalScrollBar();
            const int scrolled = bar->value();
            const bool down = scrolled < bar->maximum();
            const QString before = valueOf(*input);
            const QString name = QStringLiteral("%1 \"%2\" (%3)")
                                     .arg(QString::fromLatin1(input->metaObject()->className()), input->objectName(), before);
            turnWheelOver(*input, down);
            ++turned;
            if (!input) {
                faults << name + QStringLiteral(" went away under the wheel");
                continue;
            }
            if (valueOf(*input) != before) faults << name + QStringLiteral(" turned to ") + valueOf(*input);
            if (input->hasFocus()) faults << name + QStringLiteral(" took the focus");
            if (bar->maximum() > 0 && bar->value() == scrolled) faults << name + QStringLiteral(" kept the form from scrolling");
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
        closeShownEditors(program);
    }
    EXPECT_GT(turned, 10) << "the walk found too few inputs to tell";
    EXPECT_GT(firstStops, 0) << "no editor opened on a drop-down or spin box";
}

INSTANTIATE_TEST_SUITE_P(Walk, WheelWalk,
                         ::testing::Values(WheelCase{"dialogs", {800, 600}}, WheelCase{"pages", {500, 800}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host
