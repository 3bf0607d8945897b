/*
 * Builds the labelled values shown in the log's dialogs: DetailItem is a title over a read-only
 * text box, DetailPair a title beside a wrapping label. A DetailItem can later gain a note and an
 * add button. A click on that button runs the given task in the background, and only a result of
 * true turns the button into a disabled done mark.
 */
#include "DetailItems.h"

#include "LogIcons.h"

#include "Detach.h"
#include "MakeChild.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace logs {
namespace {

// The width a value box has inside a dialog of at most 500.
constexpr int kValueWidth = 420;
// Beyond this many characters a value fills its box anyway; the rest is not measured.
constexpr qsizetype kMeasuredValue = 20000;

// Estimates the height of a value in lines, counting wrapped ones, and stops as soon as maxLines
// is reached. What does not fit is reached by scrolling inside the box.
int shownLines(const QString& value, const QFontMetrics& metrics, int maxLines) {
    int lines = 0;
    for (const QString& line : value.left(kMeasuredValue).split(QLatin1Char('\n'))) {
        const double advance = metrics.horizontalAdvance(line);
        lines += std::max(1, static_cast<int>(std::ceil(advance / kValueWidth)));
        if (lines >= maxLines) return maxLines;
    }
    return std::clamp(lines, 1, maxLines);
}

// The coroutine holds its own copy of the action, so replacing the button's connection meanwhile
// does not destroy a running one. The item is checked after the wait because its dialog may have
// closed, and onDone points into it. On false the button stays as it was and can be clicked again.
QCoro::Task<> runAdd(std::function<QCoro::Task<bool>()> action, QPointer<DetailItem> item,
                     std::function<void()> onDone) {
    const bool added = co_await action();
    if (added && item) onDone();
}

} // namespace

DetailItem::DetailItem(const QString& title, const QString& value, int maxLines, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detailItem"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 4, 0, 4);
    auto column = std::make_unique<QVBoxLayout>();
    column->setSpacing(2);
    // Kept as plain pointers so that setNote and setAddAction can append to the layouts after
    // ownership has moved to the widget.
    m_row = row.get();
    m_column = column.get();
    m_title = ui::makeChild<QLabel>(this, title);
    // Plain text keeps a title with angle brackets from being read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setProperty("hint", true);
    column->addWidget(m_title);

    m_value = ui::makeChild<QPlainTextEdit>(this);
    m_value->setObjectName(QStringLiteral("detailValue"));
    m_value->setReadOnly(true);
    m_value->setFrameShape(QFrame::NoFrame);
    m_value->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_value->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_value->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_value->document()->setDocumentMargin(0);
    m_value->setPlainText(value);
    const QFontMetrics metrics(m_value->font());
    // Three lines at a spacing of 16 give 3 * 16 + 4 = 52.
    m_value->setFixedHeight(shownLines(value, metrics, maxLines) * metrics.lineSpacing() + 4);
    column->addWidget(m_value);
    row->addLayout(column.release(), 1);  // owned by row
    setLayout(row.release());
}

void DetailItem::setNote(const QString& note) {
    // The label is made on the first call, so an item without a note has no empty row under its
    // value; later calls only change the text.
    if (!m_note) {
        m_note = ui::makeChild<QLabel>(this);
        m_note->setTextFormat(Qt::PlainText);
        m_note->setProperty("hint", true);
        m_column->addWidget(m_note);
    }
    m_note->setText(note);
}

void DetailItem::setAddAction(std::function<QCoro::Task<bool>()> action, const QColor& color) {
    // Kept for markDone, which draws its icon in the same colour.
    m_color = color;
    if (!m_add) {
        m_add = ui::makeChild<QToolButton>(this);
        m_add->setObjectName(QStringLiteral("detailAdd"));
        m_add->setProperty("flat", true);
        m_add->setIconSize(QSize(24, 24));
        m_add->setCursor(Qt::PointingHandCursor);
        m_row->addWidget(m_add, 0, Qt::AlignVCenter);
    }
    m_add->setIcon(logIcon(QStringLiteral("add"), color));
    // Without this, a second call would leave the earlier action connected and one click would run
    // both.
    disconnect(m_add, nullptr, this, nullptr);
    connect(m_add, &QToolButton::clicked, this, [this, action = std::move(action)] {
        engine::detach(runAdd(action, QPointer<DetailItem>(this), [this] { markDone(); }), QStringLiteral("quickRule"));
    });
}

// Reached only through the add button's task, so m_add exists by then.
void DetailItem::markDone() {
    m_done = true;
    m_add->setIcon(logIcon(QStringLiteral("done"), m_color));
    m_add->setEnabled(false);
}

QString DetailItem::title() const { return m_title->text(); }
QString DetailItem::value() const { return m_value->toPlainText(); }

DetailPair::DetailPair(const QString& title, const QString& value, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detailPair"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 2, 0, 2);
    m_title = ui::makeChild<QLabel>(this, title);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setProperty("hint", true);
    m_value = ui::makeChild<QLabel>(this, value);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setWordWrap(true);
    // A QLabel's text cannot be selected by default; this lets the user copy the value.
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_title);
    row->addWidget(m_value, 1);
    setLayout(row.release());
}

void DetailPair::setValue(const QString& value) { m_value->setText(value); }
QString DetailPair::title() const { return m_title->text(); }
QString DetailPair::value() const { return m_value->text(); }

} // namespace logs
