#pragma once

#include <optional>

namespace ui {

// The width of the window at the last layout; none before the first. Nobody is told of a change.
class WindowWidthModel {
public:
    std::optional<double> width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    // Below 600, or not laid out yet.
    bool isNarrowLayout() const { return !m_width || *m_width < 600; }

private:
    std::optional<double> m_width;
};

} // namespace ui
