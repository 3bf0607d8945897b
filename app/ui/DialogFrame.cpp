#include "DialogFrame.h"

#include "AppLocalizations.h"
#include "Assets.h"
#include "DialogFit.h"
#include "MakeChild.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

namespace ui {

namespace {

constexpr int kCloseMargin = 8;

// Dims the window under a dialog and takes every click, so a tap beside the dialog never reaches
// the page; it closes the dialog only when asked to. Goes when the dialog hides or goes.
class DialogBackdrop final : public QWidget {
public:
    DialogBackdrop(const QString& label, QDialog& dialog, OutsideTap outside, QWidget* parent)
        : QWidget(parent), m_dialog(&dialog) {
        if (outside == OutsideTap::closes)
            m_onTap = [shown = QPointer<QDialog>(&dialog)] {
                if (shown) shown->reject();
            };
        setObjectName(QStringLiteral("dialogBackdrop"));
        setAccessibleName(label);
        setAttribute(Qt::WA_NoSystemBackground);
        parent->installEventFilter(this);
        dialog.installEventFilter(this);
        connect(&dialog, &QObject::destroyed, this, &QObject::deleteLater);
        setGeometry(parent->rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128)); }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (m_onTap) m_onTap();
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            keepDialogInside();
        }
        if (watched == m_dialog && event->type() == QEvent::Hide) deleteLater();
        // A dialog that grows as it shows a message, or shows at a place of Qt's choosing, stays
        // centred on the window too.
        if (watched == m_dialog && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) keepDialogInside();
        return false;
    }

    // A window made smaller under an open dialog would leave the dialog, and its close button,
    // hanging past its edge: the dialog shrinks to the window and its screen, as far as it can,
    // and stays centred.
    void keepDialogInside() {
        auto* dialog = qobject_cast<QDialog*>(m_dialog.data());
        if (!dialog || !dialog->isVisible()) return;
        keepDialogInRoom(*dialog, *parentWidget()->window());
    }

private:
    // Compared with, never used: as a QObject, since the dialog may be half destroyed when its
    // last events come.
    QPointer<QObject> m_dialog;
    std::function<void()> m_onTap;
};

// Keeps the close button in the dialog's top right corner, above the content.
class CloseCorner final : public QObject {
public:
    CloseCorner(QToolButton& button, QDialog& dialog) : QObject(&button), m_button(button) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            const auto* dialog = static_cast<QWidget*>(watched);
            m_button.move(dialog->width() - m_button.width() - kCloseMargin, kCloseMargin);
            m_button.raise();
        }
        return false;
    }

private:
    QToolButton& m_button;
};

} // namespace

void frameDialog(QDialog& dialog, QWidget& window, const QString& title, const settings::AppLocalizations& texts,
                 OutsideTap outside) {
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowTitle(title);
    dialog.setProperty("framed", true);
    dialog.setAttribute(Qt::WA_StyledBackground);
    auto* close = makeChild<QToolButton>(&dialog);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setProperty("flat", true);
    close->setIcon(assetIcon(QStringLiteral("close"), QApplication::palette().color(QPalette::ButtonText), 18));
    close->setIconSize(QSize(18, 18));
    close->resize(28, 28);
    // Escape closes it from the keyboard; Tab stays among the dialog's own stops.
    close->setFocusPolicy(Qt::NoFocus);
    const QString closeText = texts.text(QStringLiteral("关闭"), QStringLiteral("Close"));
    close->setToolTip(closeText);
    close->setAccessibleName(closeText);
    QObject::connect(close, &QToolButton::clicked, &dialog, &QDialog::reject);
    std::make_unique<CloseCorner>(*close, dialog).release();  // owned by the button
    makeChild<DialogBackdrop>(&window, title, dialog, outside);
    // Enter presses the main action. Left to itself, a dialog makes the first push button after
    // the focus its default, which is often Cancel.
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QPushButton* main = nullptr;
    for (QPushButton* button : buttons)
        if (!main && button->isDefault()) main = button;
    for (QPushButton* button : buttons)
        if (!main && button->property("filled").toBool()) main = button;
    if (!main) return;
    for (QPushButton* button : buttons)
        if (button != main) button->setAutoDefault(false);
    main->setDefault(true);
}

} // namespace ui
