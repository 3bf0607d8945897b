#pragma once

#include "x/api/api.pb.h"

#include <QString>

#include <cstdint>

namespace servers {

// A byte rate in decimal steps: "999 B", "1 KB", "1.0 MB", "10 MB", "1.0 GB".
QString formatByteRate(std::int64_t bytesPerSecond);

// The colour band of a gauge, chosen by the percentage its text shows.
enum class GaugeLevel { low, raised, high };
GaugeLevel gaugeLevel(int percent);

struct GaugeFigure {
    int percent = 0;        // the text in the gauge's centre
    double fraction = 0.0;  // the arc, always within 0..1
    bool operator==(const GaugeFigure&) const = default;
};

struct ServerStatusFigures {
    GaugeFigure cpu;
    GaugeFigure memory;
    GaugeFigure storage;
    bool operator==(const ServerStatusFigures&) const = default;
};

// The three gauges of one sample. A total of 0 gives 0%; figures beyond their total keep their
// text but the arc stops full.
ServerStatusFigures statusFigures(const x::api::MonitorServerResponse& sample);

} // namespace servers
