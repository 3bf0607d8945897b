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
        auto* button = makeChild<QToolButton>(this);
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
    if (event->type() == QEvent::ParentChange) window()->installEventFilter(this);
    QWidget::changeEvent(event);
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::WindowStateChange) refresh();
    return QWidget::eventFilter(watched, event);
}

void WindowButtons::refresh() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_minimize->setIcon(assetIcon(QStringLiteral("minimize"), ink));
    const bool maximized = window()->isMaximized();
    m_maximize->setIcon(assetIcon(maximized ? QStringLiteral("restore") : QStringLiteral("maximize"), ink));
    m_close->setIcon(assetIcon(QStringLiteral("close"), ink));
}

} // namespace shell
