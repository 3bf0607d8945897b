#include "HostKeyAlgorithms.h"
#include "ServerSample.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace devcore::tests {
namespace {

using namespace std::chrono_literals;

// The output of serverReadingCommand on a small machine, with counters as parameters.
std::string output(const std::string& cpuLine, const std::string& ethBytes, const std::string& df) {
    return "cpu  " + cpuLine + "\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 5\n@@\n"
           "MemTotal:        2000000 kB\nMemFree:          100000 kB\nMemAvailable:     500000 kB\n@@\n"
           "Inter-|   Receive                                                |  Transmit\n"
           " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
           "    lo: 999999 10 0 0 0 0 0 0 999999 10 0 0 0 0 0 0\n"
           "  eth0: " + ethBytes + "\n@@\n"
           "Filesystem     1024-blocks     Used Available Capacity Mounted on\n" + df + "\n";
}

const std::string kDf = "/dev/vda1         40000000 10000000  30000000      25% /";

TEST(ServerSampleTest, AReadingGivesMemoryDiskAndCountersWithoutLoopback) {
    const auto reading = parseServerReading(
        output("100 0 100 700 100 0 0 0 0 0", "1000 5 0 0 0 0 0 0 4000 5 0 0 0 0 0 0", kDf));
    EXPECT_EQ(reading.cpuTotal, 1000u);
    EXPECT_EQ(reading.cpuBusy, 200u) << "idle and iowait are not busy";
    EXPECT_EQ(reading.memoryTotal, 2000000u);
    EXPECT_EQ(reading.memoryUsed, 1500000u);
    EXPECT_EQ(reading.diskTotal, 40000000u);
    EXPECT_EQ(reading.diskUsed, 10000000u);
    EXPECT_EQ(reading.netIn, 1000u);
    EXPECT_EQ(reading.netOut, 4000u);

    const auto first = serverSample(reading, std::nullopt, 0ms);
    EXPECT_EQ(first.cpu(), 20u) << "the first sample has CPU since boot";
    EXPECT_EQ(first.netinspeed(), 0u);
    EXPECT_EQ(first.netinusage(), 1000u);
    EXPECT_EQ(first.usedmemory(), 1500000u);
    EXPECT_EQ(first.totaldisk(), 40000000u);
}

TEST(ServerSampleTest, LaterSamplesRateTheChangeOverTheElapsedTime) {
    const auto before = parseServerReading(
        output("100 0 100 700 100 0 0 0 0 0", "1000 5 0 0 0 0 0 0 4000 5 0 0 0 0 0 0", kDf));
    const auto now = parseServerReading(
        output("250 0 150 800 100 0 0 0 0 0", "3000 5 0 0 0 0 0 0 5000 5 0 0 0 0 0 0", kDf));
    const auto sample = serverSample(now, before, 2000ms);
    EXPECT_EQ(sample.cpu(), 67u) << "200 busy of 300 ticks";
    EXPECT_EQ(sample.netinspeed(), 1000u);
    EXPECT_EQ(sample.netoutspeed(), 500u);
    EXPECT_EQ(sample.netinusage(), 3000u);

    // Counters that went back (an interface reset) give no rate, not a wrapped one.
    const auto reset = serverSample(before, now, 2000ms);
    EXPECT_EQ(reset.netinspeed(), 0u);
}

TEST(ServerSampleTest, UnreadableOutputNamesThePart) {
    const std::string eth = "1000 5 0 0 0 0 0 0 4000 5 0 0 0 0 0 0";
    const struct {
        const char* name;
        std::string text;
        const char* part;
    } cases[] = {
        {"no sections", "garbage", "counters"},
        {"short cpu line", output("1 2 3", eth, kDf), "CPU times"},
        {"text in cpu", output("1 2 x 4 5 6 7 8 0 0", eth, kDf), "CPU times"},
        {"short interface line", output("1 2 3 4 5 6 7 8 0 0", "1 2 3", kDf), "network counters"},
        {"no df line", output("1 2 3 4 5 6 7 8 0 0", eth, ""), "disk use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseServerReading(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("cannot read the server's ") + c.part);
        }
    }
}

std::string blob(const std::string& type) {
    std::string out(4, '\0');
    out[3] = static_cast<char>(type.size());
    return out + type + "rest-of-key";
}

TEST(HostKeyAlgorithmsTest, APinnedKeyOffersOnlyItsOwnAlgorithm) {
    EXPECT_EQ(hostKeyAlgorithmsFor(blob("ssh-ed25519")), "ssh-ed25519");
    EXPECT_EQ(hostKeyAlgorithmsFor(blob("ssh-rsa")), "rsa-sha2-512,rsa-sha2-256");
    EXPECT_EQ(hostKeyAlgorithmsFor(blob("ecdsa-sha2-nistp256")), "ecdsa-sha2-nistp256");
    for (const std::string& bad : {std::string(), std::string("\0\0\0", 3), std::string("\0\0\0\x40short", 9),
                                  blob("ssh-dss")}) {
        EXPECT_THROW(hostKeyAlgorithmsFor(bad), std::invalid_argument);
    }
}

} // namespace
} // namespace devcore::tests
