// Feeds any bytes, as what a managed server prints for the status command, to the status
// reader: two readings cut at the first NUL byte, the earlier one optional, a sample made from
// them, and the gauges the servers page draws from it. A sample and its gauges keep their
// figures in range whatever the server printed.

#include "ServerSample.h"
#include "ServerStatusFigures.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::chrono::milliseconds elapsed(data[0] * 40);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = text.find('\0');
    std::optional<devcore::ServerReading> before;
    devcore::ServerReading now;
    try {
        if (cut != std::string::npos) before = devcore::parseServerReading(text.substr(0, cut));
        now = devcore::parseServerReading(cut == std::string::npos ? text : text.substr(cut + 1));
    } catch (const std::runtime_error&) {
        return 0;
    }
    const x::api::MonitorServerResponse sample = devcore::serverSample(now, before, elapsed);
    if (sample.cpu() > 100 || sample.usedmemory() > sample.totalmemory()) std::abort();
    if (!before && (sample.netinspeed() != 0 || sample.netoutspeed() != 0)) std::abort();
    const servers::ServerStatusFigures figures = servers::statusFigures(sample);
    const auto checkGauge = [](const servers::GaugeFigure& gauge, std::uint64_t used, std::uint64_t total) {
        if (gauge.percent < 0 || gauge.fraction < 0.0 || gauge.fraction > 1.0) std::abort();
        if (total > 0 && used >= total && gauge.percent < 100) std::abort();
        if (used <= total && gauge.percent > 100) std::abort();
    };
    checkGauge(figures.cpu, sample.cpu(), 100);
    checkGauge(figures.memory, sample.usedmemory(), sample.totalmemory());
    checkGauge(figures.storage, sample.useddisk(), sample.totaldisk());
    (void)servers::formatByteRate(sample.netinspeed());
    return 0;
}
