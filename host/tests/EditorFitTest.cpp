#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"

#include "SavePicture.h"
#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace host {
namespace {

struct WalkCase {
    const char* name;
    QSize window;
    settings::Language language;
};

bool isInput(const QWidget& widget) {
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QAbstractButton*>(&widget);
}

// Where a widget can be seen horizontally: its nearest scrolling viewport, else the box.
const QWidget& visibleArea(const QWidget& widget, const QWidget& box) {
    for (const QWidget* up = widget.parentWidget(); up && up != &box; up = up->parentWidget()) {
        if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
            scroll && scroll->viewport() == up)
            return *up;
    }
    return box;
}

// What a user at this size cannot reach by scrolling down alone, or cannot read whole.
QStringList layoutFaults(QWidget& box, const QWidget& window) {
    QStringList faults;
    const auto name = [](const QWidget& w) {
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w.metaObject()->className()), w.objectName());
    };
    if (box.isWindow() && box.frameGeometry().width() > window.width())
        faults << QStringLiteral("the box is %1 wide in a window of %2").arg(box.frameGeometry().width()).arg(window.width());
    for (QScrollBar* bar : box.findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal && bar->isVisible() && bar->maximum() > 0)
            faults << QStringLiteral("a horizontal scroll bar under ") + name(*bar->parentWidget()->parentWidget());
    for (QWidget* widget : box.findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        const QWidget& area = visibleArea(*widget, box);
        const QRect shown(widget->mapTo(&area, QPoint(0, 0)), widget->size());
        if (isInput(*widget) && (shown.left() < 0 || shown.right() > area.width()))
            faults << name(*widget) + QStringLiteral(" lies outside the visible width");
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty() && label->pixmap().isNull()) {
            const bool cut = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                               : label->width() < label->sizeHint().width();
            if (cut || shown.right() > area.width()) faults << QStringLiteral("label \"%1\" is cut").arg(label->text());
        }
    }
    return faults;
}

class EditorFit : public ::testing::TestWithParam<WalkCase> {};

// Every editor and dialog of the program at the default window and at the narrow layout, in
// both languages: nothing needs a sideways scroll, and no text is cut.
TEST_P(EditorFit, EveryEditorFitsTheWindowsWidth) {
    ProgramWindow program;
    ASSERT_TRUE(program.isRunning());
    program.chooseLanguage(GetParam().language);
    program.resize(GetParam().window);
    seedEditorRecords(program);
    const QString pictures = qEnvironmentVariable("OMBRIX_WALK_PICTURES");
    for (const EditorOpener& opener : programEditorOpeners()) {
        SCOPED_TRACE(opener.name.toStdString());
        opener.open(program);
        engine::testing::processEventsFor(std::chrono::milliseconds(200));
        QWidget* box = shownEditor(program, opener.isPage);
        ASSERT_NE(box, nullptr) << "nothing opened";
        const QStringList faults = layoutFaults(*box, *program.root().window());
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
        if (!pictures.isEmpty())
            engine::testing::savePicture(box->grab(), QDir(pictures).filePath(QStringLiteral("%1-%2.png").arg(
                                                           QString::fromLatin1(GetParam().name), opener.name)));
        closeShownEditors(program);
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, EditorFit,
                         ::testing::Values(WalkCase{"default_en", {800, 600}, settings::Language::en},
                                           WalkCase{"default_zh", {800, 600}, settings::Language::zh},
                                           WalkCase{"narrow_en", {500, 800}, settings::Language::en},
                                           WalkCase{"narrow_zh", {500, 800}, settings::Language::zh}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host
