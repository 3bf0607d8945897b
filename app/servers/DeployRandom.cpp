/*
 * Draws the random values of a deployment: ports, a plausible domain name and a UUID. Ports and
 * name come from the caller's generator, so a seeded one repeats them, while the UUID always uses
 * the system generator.
 */
#include "DeployRandom.h"

#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <array>

namespace servers {
namespace {

constexpr int kLowestPort = 1024;
constexpr int kHighestPort = 49152;
constexpr int kPortCount = 10;

constexpr std::array kFirstWords{"my",  "the", "get",  "go",   "find", "search", "buy",  "shop",
                                 "best", "top", "new",  "free", "pro",  "online", "web",  "net",
                                 "tech", "info", "data", "cloud", "app", "dev",    "code", "soft"};
constexpr std::array kSecondWords{"hub",  "zone",  "spot",  "place", "space",   "site",  "store",
                                  "shop", "market", "center", "point", "base",  "lab",   "pro",
                                  "plus", "max",   "prime", "premium", "elite", "pro",   "expert"};

template <std::size_t N>
QString pick(QRandomGenerator& random, const std::array<const char*, N>& words) {
    return QString::fromLatin1(words[random.bounded(static_cast<quint32>(N))]);
}

} // namespace

QList<int> randomPorts(QRandomGenerator& random) {
    QList<int> ports;
    QSet<int> drawn;
    // Duplicates are drawn again. With 48129 possible ports for 10 places, the loop ends quickly.
    while (ports.size() < kPortCount) {
        // The upper bound of bounded() is exclusive, so the added 1 keeps 49152 possible.
        const int port = random.bounded(kLowestPort, kHighestPort + 1);
        if (drawn.contains(port)) continue;
        drawn.insert(port);
        ports.append(port);
    }
    return ports;
}

QString randomDomainName(QRandomGenerator& random) {
    // The order of draws, form first and then the words, decides which name a given seed yields.
    const quint32 form = random.bounded(3u);
    const QString first = pick(random, kFirstWords);
    switch (form) {
    case 0: return first + QLatin1Char('-') + pick(random, kSecondWords) + QStringLiteral(".com");
    case 1: return first + pick(random, kSecondWords) + QStringLiteral(".com");
    // The number runs from 0 to 998 without padding, as in "my7.com".
    default: return first + QString::number(random.bounded(999u)) + QStringLiteral(".com");
    }
}

QString randomUuid() {
    std::array<quint32, 4> words{};
    // Four 32-bit words make up the 16 bytes of a UUID.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    // Only the marker bits are overwritten: 0xe7 would become 0x47 here and 0xa7 at byte 8.
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

} // namespace servers
