#pragma once

#include <QAbstractButton>

namespace ui {

// An on/off switch. Its position follows setOn only; a click raises toggledByUser with the
// wanted value.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    QSize sizeHint() const override { return {44, 24}; }

signals:
    void toggledByUser(bool wanted);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};

} // namespace ui
