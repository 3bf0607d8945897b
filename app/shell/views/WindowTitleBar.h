#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace shell {

// The window's own title bar, 44 high: the logo, the panel button that opens the dashboard, a
// strip that moves the window, and the window buttons.
class WindowTitleBar final : public QWidget {
    Q_OBJECT
public:
    WindowTitleBar(std::function<void()> hideWindow, QWidget* parent = nullptr);

signals:
    void panelRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* m_panel;
};

} // namespace shell
