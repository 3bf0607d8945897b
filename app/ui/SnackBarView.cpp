#include "SnackBarView.h"

#include "Card.h"
#include "MakeChild.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace ui {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 600;
const char* const kKeepsClear = "keepsSnackBarClear";

// Tells the snack bars of the bar's window that the bar moved, showed or hid.
class BarWatch final : public QObject {
public:
    explicit BarWatch(QWidget& bar) : QObject(&bar) { bar.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            // Not while the application goes down and its widgets are being deleted.
            if (!QCoreApplication::closingDown()) {
                QWidget* window = static_cast<QWidget*>(watched)->window();
                for (SnackBarView* view : window->findChildren<SnackBarView*>())
                    if (view->isVisible()) view->place();
            }
            break;
        default: break;
        }
        return false;
    }
};

} // namespace

void keepSnackBarClearOf(QWidget& bar) {
    bar.setProperty(kKeepsClear, true);
    std::make_unique<BarWatch>(bar).release();  // owned by the bar
}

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
    QWidget* host = parentWidget();
    const int width = qMax(0, qMin(kMaxWidth, host->width() - 2 * kMargin));
    const int left = (host->width() - width) / 2;
    // Above the shown bars of the lower half that lie under it.
    int bottom = host->height();
    for (QWidget* bar : host->findChildren<QWidget*>()) {
        if (!bar->property(kKeepsClear).toBool() || !bar->isVisible()) continue;
        const QRect placed(bar->mapTo(host, QPoint(0, 0)), bar->size());
        if (placed.top() > host->height() / 2 && placed.left() < left + width && placed.right() >= left)
            bottom = qMin(bottom, placed.top());
    }
    // A long text wraps; what still does not fit is cut at the edges.
    const int height = qMin(heightForWidth(width), qMax(0, bottom - 2 * kMargin));
    setGeometry(left, bottom - height - kMargin, width, height);
}

} // namespace ui
