#pragma once

#include <QString>

#include <optional>

namespace x::common::geo {
class CIDR;
}

namespace routing {

// The display text of a stored range: the address alone when the prefix covers it all, else
// "address/prefix". An ip that is neither 4 nor 16 bytes shows as "<invalid address: hex>"
// with its prefix, so a damaged row stays visible and deletable.
QString cidrToText(const x::common::geo::CIDR& cidr);

// A rule's destination range as stored: none unless isValidCidr accepts the text; then the
// address as typed (it cannot hold spaces) and the prefix in plain decimal, so "1.2.3.4/+8"
// is kept as "1.2.3.4/8" and the core never sees a sign, spaces or "0x".
std::optional<QString> canonicalCidrText(const QString& text);

} // namespace routing
