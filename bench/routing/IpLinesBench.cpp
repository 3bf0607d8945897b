// The add-entry dialog's IP field: 50,000 mixed lines checked and read into ranges by
// parseIpLines, beside a bare loop that hands the same lines' addresses to inet_pton and reads
// their prefixes, with nothing kept.

#include "IpLines.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 50000;

// Seeded, so both sides and every run read the same lines: four in five IPv4, half of each
// family with a prefix.
std::vector<std::string> makeLines() {
    std::mt19937 random(20250613);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> group(0, 0xffff);
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        const bool v6 = i % 5 == 4;
        std::string line;
        if (v6) {
            char text[64];
            std::snprintf(text, sizeof text, "2001:db8:%x:%x::%x", group(random), group(random), group(random));
            line = text;
            if (i % 2 == 0) line += "/" + std::to_string(32 + i % 97);
        } else {
            line = std::to_string(byte(random)) + "." + std::to_string(byte(random)) + "." +
                   std::to_string(byte(random)) + "." + std::to_string(byte(random));
            if (i % 2 == 0) line += "/" + std::to_string(i % 33);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The same lines checked by hand: inet_pton on the address, the prefix read and bounded.
int bareCount(const std::vector<std::string>& lines) {
    int valid = 0;
    unsigned char bytes[16];
    char address[64];
    for (const std::string& line : lines) {
        const std::size_t slash = line.find('/');
        const std::size_t length = slash == std::string::npos ? line.size() : slash;
        std::memcpy(address, line.data(), length);
        address[length] = '\0';
        const bool v6 = std::memchr(address, ':', length) != nullptr;
        if (inet_pton(v6 ? AF_INET6 : AF_INET, address, bytes) != 1) continue;
        int prefix = v6 ? 128 : 32;
        if (slash != std::string::npos) {
            const auto [end, error] = std::from_chars(line.data() + slash + 1, line.data() + line.size(), prefix);
            if (error != std::errc() || end != line.data() + line.size() || prefix > (v6 ? 128 : 32)) continue;
        }
        ++valid;
    }
    return valid;
}

} // namespace

constexpr int kRounds = 7;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::vector<std::string> lines = makeLines();
    QStringList texts;
    for (const std::string& line : lines) texts << QString::fromStdString(line);
    const QString field = texts.join(u'\n');
    if (bareCount(lines) != kLines || routing::parseIpLines(field).ranges.size() != kLines) {
        std::fprintf(stderr, "the generated lines must all be valid\n");
        return 1;
    }

    const bench::PairSides sides{"ours", "inet_pton"};
    bench::registerPair(
        sides, "IpLines50k", kRounds, 40,
        [&](benchmark::State& state) {
            for (auto _ : state) {
                routing::IpLines parsed = routing::parseIpLines(field);
                benchmark::DoNotOptimize(parsed);
            }
        },
        [&](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(bareCount(lines));
        });

    bench::RatioReporter reporter(sides, 2.0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
