#pragma once

#include <QPointer>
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

    // Whether the middle button shows restore (the window is maximised) rather than maximise.
    bool showsRestore() const { return m_showsRestore; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void refresh();

    std::function<void()> m_hideWindow;
    QToolButton* m_minimize;
    QToolButton* m_maximize;
    QToolButton* m_close;
    // The top-level window whose state the buttons follow; it may change when a parent is reparented.
    QPointer<QWidget> m_watched;
    bool m_showsRestore = false;
};

} // namespace shell
