#pragma once

#include <QObject>
#include <QString>

namespace host {

// The start-up benchmark's mark, made only when OMBRIX_MARK_FIRST_PAINT=1: a debug line on
// stderr each time the node table is painted with a row count it was not painted with before, in
// milliseconds since the process started; the empty catalogue's hint counts as the table with no
// rows. The benchmark waits for the count it stored.
class FirstPaintMark final : public QObject {
public:
    static bool requested();

    // Watches the application's paint events and lets the general log's debug lines through.
    FirstPaintMark();
    ~FirstPaintMark() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_markedRows = -1;
};

QString firstPaintLine(qint64 millisecondsSinceStart, int rows);

} // namespace host
