#include "SnackBarView.h"

#include "Card.h"
#include "MakeChild.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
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

SnackBarView::SnackBarView(QWidget* parent)
    : QFrame(parent), m_home(parent), m_homeAlive(makeChild<QObject>(parent)) {
    setObjectName(QStringLiteral("snackBar"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(16, 12, 16, 12);
    m_text = makePlainLabel(this, QStringLiteral("snackBarText"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(m_text, 1);
    m_action = makeChild<QPushButton>(this);
    m_action->setObjectName(QStringLiteral("snackBarAction"));
    m_action->setFlat(true);
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, [this] {
        // A copy: the action may show the next message, which replaces m_run.
        const auto run = m_run;
        dismiss();
        if (run) (*run)();
    });
    row->addWidget(m_action);
    m_copy = makeChild<QPushButton>(this);
    m_copy->setObjectName(QStringLiteral("snackBarCopy"));
    m_copy->setFlat(true);
    m_copy->hide();
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (m_copyText) QGuiApplication::clipboard()->setText(m_copyText->text);
    });
    row->addWidget(m_copy);
    m_dismiss = makeChild<QPushButton>(this);
    m_dismiss->setObjectName(QStringLiteral("snackBarDismiss"));
    m_dismiss->setFlat(true);
    m_dismiss->setText(QStringLiteral("✕"));
    m_dismiss->hide();
    connect(m_dismiss, &QPushButton::clicked, this, &SnackBarView::dismiss);
    row->addWidget(m_dismiss);
    retranslate(settings::AppLocalizations(settings::Language::en));
    setLayout(row.release());
    parent->installEventFilter(this);
    hide();
}

void SnackBarView::retranslate(const settings::AppLocalizations& texts) {
    // What shows and waits was worded in the language before: it goes, rather than stay with its
    // buttons in the new one.
    const bool otherLanguage = texts.language() != m_texts.language();
    m_texts = texts;
    if (otherLanguage && m_queue) m_queue->clear();
    m_dismiss->setToolTip(texts.text(QStringLiteral("关闭"), QStringLiteral("Dismiss")));
    applyCopyLabel();
}

void SnackBarView::applyCopyLabel() {
    const bool address = m_copyText && m_copyText->kind == settings::SnackBarCopy::Kind::address;
    m_copy->setText(address ? m_texts.text(QStringLiteral("复制地址"), QStringLiteral("Copy address"))
                            : m_texts.text(QStringLiteral("复制命令"), QStringLiteral("Copy command")));
}

void SnackBarView::dismiss() {
    if (m_queue) m_queue->hideCurrent();
    else showMessage(std::nullopt);
}

void SnackBarView::follow(settings::SnackBarQueue& queue) {
    m_queue = &queue;
    m_subscription = queue.shown().subscribe([this](const std::optional<settings::SnackBarMessage>& m) { showMessage(m); });
}

void SnackBarView::showMessage(const std::optional<settings::SnackBarMessage>& message) {
    if (!message) {
        hide();
        m_text->clear();
        m_action->hide();
        m_copy->hide();
        m_dismiss->hide();
        m_run.reset();
        m_copyText.reset();
        return;
    }
    m_text->setText(message->text);
    m_run = message->action ? message->action->run : nullptr;
    m_action->setText(message->action ? message->action->label : QString());
    m_action->setVisible(message->action.has_value());
    m_copyText = message->copy;
    applyCopyLabel();
    m_copy->setVisible(m_copyText.has_value());
    m_dismiss->setVisible(message->staysUntilDismissed);
    moveToCurrentHost();
    place();
    show();
    raise();
}

QWidget* SnackBarView::currentHost() const {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_home->window() || !modal->isVisible() || !modal->parentWidget() ||
        modal->parentWidget()->window() != m_home->window())
        return m_home;
    return modal;
}

void SnackBarView::moveToCurrentHost() {
    if (QCoreApplication::closingDown() || !m_homeAlive) return;
    QWidget* host = currentHost();
    if (host == parentWidget()) return;
    const bool shown = !m_text->text().isEmpty();
    if (parentWidget() != m_home) parentWidget()->removeEventFilter(this);
    setParent(host);  // hides the view
    // The home keeps its filter from the start; a dialog is watched for its size and its end.
    if (host != m_home) host->installEventFilter(this);
    if (!shown) return;
    place();
    show();
    raise();
}

QString SnackBarView::text() const { return m_text->text(); }

bool SnackBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    // A dialog hides before it goes, also when it is deleted while shown: the view, owned by the
    // home, is back there before the dialog's children are deleted, then follows the user once
    // the dialog has left the modal ones.
    if (watched == parent() && watched != m_home && event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        if (!m_homeAlive) return QFrame::eventFilter(watched, event);  // going down with the dialog
        const bool shown = isVisible();
        setParent(m_home);
        if (shown) {
            place();
            show();
            raise();
        }
        QMetaObject::invokeMethod(this, [this] { moveToCurrentHost(); }, Qt::QueuedConnection);
    }
    return QFrame::eventFilter(watched, event);
}

void SnackBarView::place() {
    QWidget* host = parentWidget();
    const int width = qMax(0, qMin(kMaxWidth, host->width() - 2 * kMargin));
    const int left = (host->width() - width) / 2;
    // Above the shown bars of the lower half that lie under it.
    int bottom = host->height();
    // Over a dialog, its own buttons (Save, Cancel) stay clear too: the message is there to be
    // read while the user goes on in the dialog.
    const bool overDialog = host != m_home;
    for (QWidget* bar : host->findChildren<QWidget*>()) {
        const bool keepsClear = bar->property(kKeepsClear).toBool() ||
                                (overDialog && qobject_cast<QAbstractButton*>(bar) && !isAncestorOf(bar));
        if (!keepsClear || !bar->isVisible()) continue;
        const QRect placed(bar->mapTo(host, QPoint(0, 0)), bar->size());
        if (placed.top() > host->height() / 2 && placed.left() < left + width && placed.right() >= left)
            bottom = qMin(bottom, placed.top());
    }
    // A long text wraps; what still does not fit is cut at the edges.
    const int height = qMin(heightForWidth(width), qMax(0, bottom - 2 * kMargin));
    setGeometry(left, bottom - height - kMargin, width, height);
}

} // namespace ui
