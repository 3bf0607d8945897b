#pragma once

#include <QPointer>
#include <QWidget>

namespace shell {

// A panel that slides over the page from the right edge; a click beside it or Escape closes it.
// It takes the keyboard while open and hands it back as it closes.
class SideDrawer final : public QWidget {
    Q_OBJECT
public:
    explicit SideDrawer(QWidget* parent);
    // Takes the content into the panel (its parent changes).
    void setContent(QWidget* content);
    void open();
    void close();
    bool isOpen() const { return isVisible(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QWidget* m_panel;
    QPointer<QWidget> m_returnFocus;
};

} // namespace shell
