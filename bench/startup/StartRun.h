#pragma once

#include "SeededHome.h"

#include <QString>

#include <optional>

namespace bench {

// One start of the program in `home`, offscreen, asked for its paint mark: the wall time from
// just before exec until the mark of a table painted with at least `rows` rows (any rows for 0)
// was read, then SIGTERM and a wait for the end. Nothing when no such mark came in time.
struct StartTime {
    double seconds = 0;
    // The program's own figure from the mark line.
    qint64 programMilliseconds = -1;
    int rows = -1;
};

std::optional<StartTime> startOnce(const QString& program, const PrivateHome& home, int rows);

} // namespace bench
