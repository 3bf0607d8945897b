/*
 * Turns the text printed by one fixed shell command into a reading of a server's counters, and a
 * pair of readings into the sample sent to the client. parseServerReading cuts the output at its
 * "@@" lines and hands the four parts, in the command's order, to readers that each fill their own
 * fields of one shared ServerReading. A part that cannot be read throws, so the caller gets a
 * whole reading or none. serverSample keeps no state: the caller holds on to the previous reading
 * and the time between the two.
 */
#include "ServerSample.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace devcore {

// The order of the four outputs is the order parseServerReading indexes them in, so both change
// together. For df, -P keeps a file system on one line, -k counts in KiB and LC_ALL=C keeps the
// output untranslated.
const char* const serverReadingCommand =
    "head -n 1 /proc/stat; echo @@; cat /proc/meminfo; echo @@; cat /proc/net/dev; echo @@; "
    "LC_ALL=C df -P -k /";

namespace {

// The text after the last marker is a part too: three markers give four parts, and empty output
// gives one empty part.
std::vector<std::string> sections(const std::string& output) {
    std::vector<std::string> parts;
    std::istringstream in(output);
    std::string line, part;
    while (std::getline(in, line)) {
        if (line == "@@") {
            parts.push_back(part);
            part.clear();
        } else {
            part += line + '\n';
        }
    }
    parts.push_back(part);
    return parts;
}

[[noreturn]] void unreadable(const std::string& what) {
    throw std::runtime_error("cannot read the server's " + what);
}

std::uint64_t counter(const std::string& text, const std::string& what) {
    // stoull alone would accept a sign or leading spaces and ignore trailing text; after this
    // check only a number too large for 64 bits can still make it throw.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) unreadable(what);
    try {
        return std::stoull(text);
    } catch (const std::exception&) {
        unreadable(what);
    }
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// The name must be exactly "cpu", which passes over per-core lines such as "cpu0". For "cpu 100 0
// 50 800 50 0 0 0" the total is 1000, idle plus iowait is 850 and busy is 150.
void readCpu(const std::string& stat, ServerReading& reading) {
    std::istringstream in(stat);
    std::string line;
    while (std::getline(in, line)) {
        const auto fields = words(line);
        if (fields.empty() || fields[0] != "cpu") continue;
        // user nice system idle iowait irq softirq steal; guest time is already in user.
        if (fields.size() < 9) unreadable("CPU times");
        std::uint64_t idle = 0;
        for (std::size_t i = 1; i <= 8; ++i) {
            const std::uint64_t ticks = counter(fields[i], "CPU times");
            reading.cpuTotal += ticks;
            if (i == 4 || i == 5) idle += ticks;
        }
        reading.cpuBusy = reading.cpuTotal - idle;
        return;
    }
    unreadable("CPU times");
}

void readMemory(const std::string& meminfo, ServerReading& reading) {
    std::istringstream in(meminfo);
    std::string line;
    std::optional<std::uint64_t> total, available, free, buffers, cached;
    while (std::getline(in, line)) {
        const auto fields = words(line);
        if (fields.size() < 2) continue;
        // Called only once a label has matched, so an odd value on an unrelated line does no harm.
        const auto value = [&] { return counter(fields[1], "memory"); };
        if (fields[0] == "MemTotal:") total = value();
        else if (fields[0] == "MemAvailable:") available = value();
        else if (fields[0] == "MemFree:") free = value();
        else if (fields[0] == "Buffers:") buffers = value();
        else if (fields[0] == "Cached:") cached = value();
    }
    if (!total) unreadable("memory");
    // Kernels before 3.14 have no MemAvailable.
    if (!available) {
        if (!free) unreadable("memory");
        available = *free + buffers.value_or(0) + cached.value_or(0);
    }
    reading.memoryTotal = *total;
    // Without the min, an available figure above the total would wrap the unsigned subtraction;
    // this way it gives 0 used.
    reading.memoryUsed = *total - std::min(*total, *available);
}

void readNetwork(const std::string& netdev, ServerReading& reading) {
    std::istringstream in(netdev);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        // The line is cut at the colon because the first counter may follow it without a space, as
        // in "eth0:1234".
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;  // the two header lines
        const auto name = words(line.substr(0, colon));
        const auto fields = words(line.substr(colon + 1));
        if (name.size() != 1 || fields.size() < 16) unreadable("network counters");
        // Set before loopback is skipped: a server with no other interface reads as zero traffic,
        // not as an error.
        any = true;
        if (name[0] == "lo") continue;
        // Columns 0 and 8 after the colon are the bytes received and sent, summed over the
        // interfaces.
        reading.netIn += counter(fields[0], "network counters");
        reading.netOut += counter(fields[8], "network counters");
    }
    if (!any) unreadable("network counters");
}

void readDisk(const std::string& df, ServerReading& reading) {
    std::istringstream in(df);
    std::string line;
    std::getline(in, line);  // header
    if (!std::getline(in, line)) unreadable("disk use");
    // Counted from the end: a file system's name may hold spaces.
    const auto fields = words(line);
    if (fields.size() < 6) unreadable("disk use");
    const std::size_t n = fields.size();
    // "/dev/sda1 1000 400 600 40% /" has six fields, so total is field 1 and used is field 2. A
    // name of two words shifts both by one, and n grows by one with them.
    reading.diskTotal = counter(fields[n - 5], "disk use");
    reading.diskUsed = counter(fields[n - 4], "disk use");
}

std::uint32_t clamp32(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t rate(std::uint64_t now, std::uint64_t before, std::chrono::milliseconds elapsed) {
    // A counter that went back (an interface reset) gives no rate rather than a huge one.
    if (now < before || elapsed.count() <= 0) return 0;
    // Bytes per second, multiplied before dividing to keep precision: 1500 bytes in 2000 ms give
    // 750.
    return clamp32((now - before) * 1000 / static_cast<std::uint64_t>(elapsed.count()));
}

std::uint32_t percent(std::uint64_t part, std::uint64_t whole) {
    if (whole == 0) return 0;
    // Adding half of the whole rounds to the nearest percent: 2 of 3 gives (200 + 1) / 3 = 67.
    return clamp32(std::min<std::uint64_t>((part * 100 + whole / 2) / whole, 100));
}

} // namespace

ServerReading parseServerReading(const std::string& output) {
    const auto parts = sections(output);
    // Fewer parts mean the output was cut short, and indexing below relies on there being four.
    if (parts.size() != 4) unreadable("counters");
    ServerReading reading;
    readCpu(parts[0], reading);
    readMemory(parts[1], reading);
    readNetwork(parts[2], reading);
    readDisk(parts[3], reading);
    return reading;
}

x::api::MonitorServerResponse serverSample(const ServerReading& now,
                                           const std::optional<ServerReading>& before,
                                           std::chrono::milliseconds elapsed) {
    x::api::MonitorServerResponse sample;
    // Busy going from 150 to 210 while the total goes from 1000 to 1200 gives 60 of 200, or 30
    // percent. If the total has not advanced or busy went back, as after a reboot, the figure
    // since boot is used instead.
    if (before && now.cpuTotal > before->cpuTotal && now.cpuBusy >= before->cpuBusy)
        sample.set_cpu(percent(now.cpuBusy - before->cpuBusy, now.cpuTotal - before->cpuTotal));
    else
        sample.set_cpu(percent(now.cpuBusy, now.cpuTotal));
    sample.set_usedmemory(clamp32(now.memoryUsed));
    sample.set_totalmemory(clamp32(now.memoryTotal));
    sample.set_useddisk(clamp32(now.diskUsed));
    sample.set_totaldisk(clamp32(now.diskTotal));
    if (before) {
        sample.set_netinspeed(rate(now.netIn, before->netIn, elapsed));
        sample.set_netoutspeed(rate(now.netOut, before->netOut, elapsed));
    }
    sample.set_netinusage(now.netIn);
    sample.set_netoutusage(now.netOut);
    return sample;
}

} // namespace devcore
