#pragma once

#include <QPointer>
#include <QWidget>

namespace shell {

// A panel that slides over the page from the right edge; a click beside it or Escape closes it.
// It takes the keyboard while open, to its first stop, keeps Tab inside it as a dialog does, and
// hands the keyboard back as it closes.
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
    bool focusNextPrevChild(bool next) override;

private:
    void place();
    // The panel's stops in Tab order.
    QList<QWidget*> stops() const;
    QWidget* m_panel;
    QPointer<QWidget> m_returnFocus;
};

} // namespace shell
