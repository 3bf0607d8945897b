#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace x {
class OutboundHandlerConfig;
namespace common::net {
class PortRange;
}
} // namespace x

namespace core {

// Checks shared by forms and lists. Each runs in time proportional to its input.
bool isValidDomain(const QString& text);
bool isValidIp(const QString& text);
bool isValidCidr(const QString& text);

// The program's name from a Windows path: the last piece after a backslash, without its first ".exe".
QString executableNameFromPath(const QString& path);

// "a-b,c" port lists. A port outside 1-65535 or a range whose from exceeds its to makes the
// whole list invalid.
std::optional<QList<x::common::net::PortRange>> parsePortRanges(const QString& text);
QString formatPortRanges(const QList<x::common::net::PortRange>& ranges);
QString portsText(const x::OutboundHandlerConfig& node);
quint32 singlePortOf(const x::OutboundHandlerConfig& node);

// The standard integer reading: optional sign, decimal or "0x" hexadecimal, spaces around ignored.
std::optional<qint64> parseInteger(const QString& text);

} // namespace core
