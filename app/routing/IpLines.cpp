#include "IpLines.h"

#include "RoutingMessages.h"
#include "Validators.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace routing {

namespace {

// The longest address text inet_pton accepts (an IPv6 address with an IPv4 tail) is 45 bytes.
constexpr std::size_t kMaxAddressText = 46;

// What one scan of a line finds, so that no byte is looked at twice on the way.
struct LineShape {
    std::size_t end = 0;                         // the line feed, or the end of the text
    std::size_t slash = std::string_view::npos;  // the first "/"
    bool secondSlash = false;
    bool colonBeforeSlash = false;  // an IPv6 address; IPv4 never has one
    bool nulBeforeSlash = false;    // inet_pton would stop there and accept the text before it
};

LineShape scanLine(std::string_view all, std::size_t start) {
    LineShape shape;
    std::size_t i = start;
    for (; i < all.size(); ++i) {
        const char c = all[i];
        if (c == '\n') break;
        if (c == '/') {
            if (shape.slash == std::string_view::npos) shape.slash = i;
            else shape.secondSlash = true;
        } else if (shape.slash == std::string_view::npos) {
            if (c == ':') shape.colonBeforeSlash = true;
            else if (c == '\0') shape.nulBeforeSlash = true;
        }
    }
    shape.end = i;
    return shape;
}

// The prefix as isValidCidr reads it (core::parseInteger); plain decimal digits, nearly every
// line, are read here without building a QString.
std::optional<qint64> readPrefix(std::string_view text) {
    if (!text.empty() && text.size() <= 3) {
        qint64 value = 0;
        bool digits = true;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (digits) return value;
    }
    return core::parseInteger(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// The range of one non-empty line, or its error.
std::optional<IpLineError> readLine(std::string_view all, std::size_t start, const LineShape& shape,
                                    IpRange& out) {
    const bool hasPrefix = shape.slash != std::string_view::npos;
    const IpLineError failure = hasPrefix ? IpLineError::invalidCidr : IpLineError::invalidIp;
    if (shape.secondSlash) return IpLineError::invalidCidr;
    const std::size_t addressEnd = hasPrefix ? shape.slash : shape.end;
    const std::size_t length = addressEnd - start;
    if (length == 0 || length >= kMaxAddressText || shape.nulBeforeSlash) return failure;
    char text[kMaxAddressText];
    std::memcpy(text, all.data() + start, length);
    text[length] = '\0';
    const bool v6 = shape.colonBeforeSlash;
    if (inet_pton(v6 ? AF_INET6 : AF_INET, text, out.bytes.data()) != 1) return failure;
    const int fullLength = v6 ? 128 : 32;
    qint64 prefix = fullLength;
    if (hasPrefix) {
        const auto read = readPrefix(all.substr(shape.slash + 1, shape.end - shape.slash - 1));
        if (!read || *read < 0 || *read > fullLength) return IpLineError::invalidCidr;
        prefix = *read;
    }
    out.length = v6 ? 16 : 4;
    out.prefix = static_cast<quint32>(prefix);
    return std::nullopt;
}

} // namespace

IpLines parseIpLines(QStringView text) {
    IpLines result;
    const QByteArray utf8 = text.toUtf8();
    const std::string_view all(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    result.ranges.reserve(static_cast<qsizetype>(std::count(all.begin(), all.end(), '\n')) + 1);
    std::size_t start = 0;
    for (qsizetype lineNumber = 0; start <= all.size(); ++lineNumber) {
        const LineShape shape = scanLine(all, start);
        const std::size_t lineStart = start;
        start = shape.end + 1;
        if (shape.end == lineStart) continue;
        if (const auto error = readLine(all, lineStart, shape, result.ranges.emplaceBack())) {
            result.ranges.removeLast();
            if (!result.error) {
                result.error = error;
                result.errorLine = lineNumber;
            }
            result.refused.append({lineNumber, *error});
        }
    }
    if (result.error) result.ranges.clear();
    return result;
}

x::common::geo::CIDR toCidr(const IpRange& range) {
    x::common::geo::CIDR cidr;
    cidr.set_ip(range.bytes.data(), static_cast<std::size_t>(range.length));
    cidr.set_prefix(range.prefix);
    return cidr;
}

QList<x::common::geo::CIDR> toCidrs(const QList<IpRange>& ranges) {
    QList<x::common::geo::CIDR> cidrs;
    cidrs.reserve(ranges.size());
    for (const IpRange& range : ranges) cidrs.append(toCidr(range));
    return cidrs;
}

QString ipLineErrorText(IpLineError error, const settings::AppLocalizations& l) {
    return error == IpLineError::invalidIp ? messages::invalidIp(l) : messages::invalidCidr(l);
}

} // namespace routing
