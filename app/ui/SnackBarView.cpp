#include "SnackBarView.h"

#include "Card.h"
#include "MakeChild.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ui {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 600;
} // namespace

SnackBarView::SnackBarView(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("snackBar"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(16, 12, 16, 12);
    m_text = makePlainLabel(this, QStringLiteral("snackBarText"));
    row->addWidget(m_text, 1);
    m_action = makeChild<QPushButton>(this);
    m_action->setObjectName(QStringLiteral("snackBarAction"));
    m_action->setFlat(true);
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, [this] {
        // A copy: the action may show the next message, which replaces m_run.
        if (const auto run = m_run) (*run)();
    });
    row->addWidget(m_action);
    setLayout(row.release());
    parent->installEventFilter(this);
    hide();
}

void SnackBarView::follow(const settings::SnackBarQueue& queue) {
    m_subscription = queue.shown().subscribe([this](const std::optional<settings::SnackBarMessage>& m) { showMessage(m); });
}

void SnackBarView::showMessage(const std::optional<settings::SnackBarMessage>& message) {
    if (!message) {
        hide();
        m_text->clear();
        m_action->hide();
        m_run.reset();
        return;
    }
    m_text->setText(message->text);
    m_run = message->action ? message->action->run : nullptr;
    m_action->setText(message->action ? message->action->label : QString());
    m_action->setVisible(message->action.has_value());
    place();
    show();
    raise();
}

QString SnackBarView::text() const { return m_text->text(); }

bool SnackBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return QFrame::eventFilter(watched, event);
}

void SnackBarView::place() {
    const QWidget* host = parentWidget();
    const int width = qMax(0, qMin(kMaxWidth, host->width() - 2 * kMargin));
    // A long text wraps; what still does not fit is cut at the edges.
    const int height = qMin(heightForWidth(width), qMax(0, host->height() - 2 * kMargin));
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}

} // namespace ui
