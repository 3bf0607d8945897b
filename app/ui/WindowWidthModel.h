#pragma once

#include <QObject>

#include <optional>

namespace ui {

// The width of the window at the last layout; none before the first. Views that switch layout at
// 600 follow widthChanged instead of watching their own resizes.
class WindowWidthModel : public QObject {
    Q_OBJECT

public:
    explicit WindowWidthModel(QObject* parent = nullptr);

    std::optional<double> width() const { return m_width; }
    // Emits widthChanged only when the width differs from the last one.
    void setWidth(double width);
    // Below 600, or not laid out yet.
    bool isNarrowLayout() const { return !m_width || *m_width < 600; }

signals:
    void widthChanged();

private:
    std::optional<double> m_width;
};

} // namespace ui
