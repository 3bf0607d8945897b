#pragma once

#include "x/common/geo/geo.pb.h"

#include <QList>
#include <QStringView>

#include <array>
#include <optional>

namespace settings {
class AppLocalizations;
}

namespace routing {

enum class IpLineError { invalidIp, invalidCidr };

// One range as read: the address's raw bytes (the first 4 for IPv4, all 16 for IPv6) and the
// prefix. A plain value, so that reading a long paste allocates nothing per line; it becomes a
// CIDR message when it is stored.
struct IpRange {
    std::array<unsigned char, 16> bytes{};
    int length = 0;
    quint32 prefix = 0;
    bool operator==(const IpRange&) const = default;
};

x::common::geo::CIDR toCidr(const IpRange& range);
QList<x::common::geo::CIDR> toCidrs(const QList<IpRange>& ranges);

// The IP field of the add-entry dialog, checked and read in one pass, so that what passes is
// exactly what is stored.
struct IpLines {
    QList<IpRange> ranges{};              // in line order, repeats kept; empty on an error
    std::optional<IpLineError> error{};  // of the first bad line
    qsizetype errorLine = -1;            // 0-based, counting empty lines
    // Every bad line, in order, so a long paste's refusals can all be named.
    struct Refusal {
        qsizetype line;  // 0-based, counting empty lines
        IpLineError error;
    };
    QList<Refusal> refused{};

    bool isValid() const { return !error; }
};

// Lines split at line feeds; empty lines are skipped. A line without "/" must be an IPv4 or
// IPv6 address (prefix 32 or 128); one with "/" a range: exactly one "/", an address, then a
// prefix read as isValidCidr reads it and within the family's length. Nothing is trimmed, so
// spaces around the address fail, and so does an IPv6 zone id, which the raw bytes cannot hold.
IpLines parseIpLines(QStringView text);

QString ipLineErrorText(IpLineError error, const settings::AppLocalizations& texts);

} // namespace routing
