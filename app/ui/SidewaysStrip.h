#pragma once

#include <QScrollArea>

namespace ui {

// One row that scrolls sideways (a row of chips): always as high as its content, with room for
// the scroll bar, whenever the parent's layout asks, so styling or a font change that comes
// after the row was first laid out never cuts it.
class SidewaysStrip final : public QScrollArea {
    Q_OBJECT
public:
    explicit SidewaysStrip(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentHeight() const;
};

} // namespace ui
