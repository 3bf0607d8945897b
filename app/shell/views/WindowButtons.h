#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace shell {

// Minimise, maximise or restore, and close. Close only hides the window (the application lives
// on in the tray); the owner says what hiding means.
class WindowButtons final : public QWidget {
    Q_OBJECT
public:
    WindowButtons(std::function<void()> hideWindow, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    std::function<void()> m_hideWindow;
    QToolButton* m_minimize;
    QToolButton* m_maximize;
    QToolButton* m_close;
};

} // namespace shell
