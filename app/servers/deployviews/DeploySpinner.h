#pragma once

#include <QTimer>
#include <QWidget>

namespace servers {

// A small turning arc, 12 by 12 with a stroke of 2; it turns only while shown.
class DeploySpinner final : public QWidget {
    Q_OBJECT
public:
    explicit DeploySpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_turn;
    int m_angle = 0;
};

} // namespace servers
