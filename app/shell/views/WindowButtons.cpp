#include "WindowButtons.h"

#include "Assets.h"
#include "MakeChild.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace shell {

WindowButtons::WindowButtons(std::function<void()> hideWindow, QWidget* parent)
    : QWidget(parent), m_hideWindow(std::move(hideWindow)) {
    setObjectName(QStringLiteral("windowButtons"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(2);
    const auto make = [this, &row](const char* name) {
        auto* button = ui::makeChild<QToolButton>(this);
        button->setObjectName(QLatin1String(name));
        button->setProperty("flat", true);
        button->setIconSize(QSize(18, 18));
        button->setFixedSize(40, 32);
        row->addWidget(button);
        return button;
    };
    m_minimize = make("minimizeButton");
    m_maximize = make("maximizeButton");
    m_close = make("closeButton");
    setLayout(row.release());
    connect(m_minimize, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximize, &QToolButton::clicked, this, [this] {
        if (window()->isMaximized()) window()->showNormal();
        else window()->showMaximized();
    });
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_hideWindow) m_hideWindow();
        else window()->hide();
    });
    refresh();
}

void WindowButtons::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) refresh();
    // Buttons that are their own window see their state change here.
    if (event->type() == QEvent::WindowStateChange) refresh();
    QWidget::changeEvent(event);
}

void WindowButtons::showEvent(QShowEvent* event) {
    // The buttons are made inside a view that is put into its window later, and a parent change
    // of an ancestor never reaches them: by the time they are shown, window() is the real one.
    watchWindow();
    QWidget::showEvent(event);
}

void WindowButtons::watchWindow() {
    QWidget* top = window();
    if (top != m_watched) {
        if (m_watched && m_watched != this) m_watched->removeEventFilter(this);
        m_watched = top;
        if (top != this) top->installEventFilter(this);
    }
    refresh();
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watched && event->type() == QEvent::WindowStateChange) refresh();
    return QWidget::eventFilter(watched, event);
}

void WindowButtons::refresh() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_minimize->setIcon(ui::assetIcon(QStringLiteral("minimize"), ink));
    m_showsRestore = window()->isMaximized();
    m_maximize->setIcon(ui::assetIcon(m_showsRestore ? QStringLiteral("restore") : QStringLiteral("maximize"), ink));
    m_close->setIcon(ui::assetIcon(QStringLiteral("close"), ink));
}

} // namespace shell
