#pragma once

#include <QTimer>
#include <QWidget>

namespace nodes {

// A small turning arc in the button ink, standing in for a button's icon while its work runs; it
// turns only while shown.
class ProgressCircle final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCircle(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace nodes
