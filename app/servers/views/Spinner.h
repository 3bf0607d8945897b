#pragma once

#include <QTimer>
#include <QWidget>

namespace servers {

// A small turning arc that shows an action is running.
class Spinner final : public QWidget {
    Q_OBJECT
public:
    Spinner(int diameter, int stroke, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_stroke;
    int m_angle = 0;
    QTimer m_turn;
};

} // namespace servers
