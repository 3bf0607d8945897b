#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace bench {

// The paints of a table's viewport that show what is waited for: the end of a span that lasts
// until the table is drawn, as a display draws it once, whether the loop already painted it or
// the paint is still due.
class TablePaints final : public QObject {
public:
    // `shows` tells, at a paint, whether the table holds what is waited for.
    TablePaints(QWidget& viewport, std::function<bool()> shows);

    void reset() { m_count = 0; }
    int count() const { return m_count; }
    // Delivers a paint that is due; when none showed it, paints the table now.
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_viewport;
    std::function<bool()> m_shows;
    int m_count = 0;
};

} // namespace bench
