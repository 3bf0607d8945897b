#pragma once

#include <QPalette>
#include <QTimer>
#include <QWidget>

namespace ui {

// A small turning arc that shows work is running; it turns only while shown.
class BusyIndicator final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        qreal stroke = 1.6;
        QPalette::ColorRole ink = QPalette::ButtonText;
        // The arc is drawn in the middle of whatever room the layout gives; else the widget is
        // exactly `diameter` square.
        bool fillsItsRoom = false;
        // Clicks go to what lies under it, such as the button whose icon it stands in for.
        bool passesClicks = false;
    };

    explicit BusyIndicator(int diameter, QWidget* parent = nullptr) : BusyIndicator(diameter, Look{}, parent) {}
    BusyIndicator(int diameter, Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    Look m_look;
    QTimer m_turn;
    int m_angle = 0;
};

} // namespace ui
