#pragma once

#include <QWidget>

#include <functional>

namespace shell {

// Above the pages that cover the whole window, which hide the home shell's title bar: a strip
// that moves the window, with the window buttons on its right.
class WindowButtonStrip final : public QWidget {
    Q_OBJECT
public:
    WindowButtonStrip(std::function<void()> hideWindow, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace shell
