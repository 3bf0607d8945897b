/*
 * Checks and converts text typed by users: domains, addresses, CIDR blocks, integers and port
 * lists. parseInteger is the shared number reader, used for CIDR prefixes and, through rangeOf,
 * for both ends of a port range. Bad input is reported by false or an empty optional, not by an
 * exception. Formatting goes the other way, from the stored ranges or single port of a node back
 * to text.
 */
#include "Validators.h"

#include "x/common/net/net.pb.h"
#include "x/handler.pb.h"

#include <QStringList>

#include <arpa/inet.h>

#include <limits>

namespace core {
namespace {

// QChar::isLetter would also accept letters outside ASCII, which a domain here must not contain.
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int hexValue(QChar c) {
    if (isAsciiDigit(c)) return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// A port list that reaches the core must name real ports: one outside 1-65535 or a reversed
// range would be stored as typed and fail only when the core dials it.
std::optional<x::common::net::PortRange> rangeOf(const QString& fromText, const QString& toText) {
    const auto from = parseInteger(fromText);
    const auto to = parseInteger(toText);
    constexpr qint64 kMin = 1;
    constexpr qint64 kMax = 65535;
    // Checking the lower end of from, the upper end of to and their order bounds both numbers, so
    // the casts below lose nothing.
    if (!from || !to || *from < kMin || *to > kMax || *from > *to) return std::nullopt;
    x::common::net::PortRange range;
    range.set_from(static_cast<quint32>(*from));
    range.set_to(static_cast<quint32>(*to));
    return range;
}

} // namespace

bool isValidDomain(const QString& text) {
    // This also keeps the reads of the first and the last two characters inside the text.
    if (text.size() < 3) return false;
    if (!isAsciiLetter(text[0]) && !isAsciiDigit(text[0])) return false;
    QChar previous;
    for (const QChar c : text) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'-' && c != u'.') return false;
        if (c == u'.' && previous == u'.') return false;
        previous = c;
    }
    return isAsciiLetter(text[text.size() - 1]) && isAsciiLetter(text[text.size() - 2]);
}

bool isValidIp(const QString& text) {
    if (text.isEmpty()) return false;
    const QByteArray bytes = text.toUtf8();
    // An IPv6 address needs 16 bytes, the larger of the two forms; the parsed value itself is not
    // used.
    unsigned char buffer[16];
    return inet_pton(AF_INET, bytes.constData(), buffer) == 1 || inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}

bool isValidCidr(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char('/'));
    if (pieces.size() != 2 || !isValidIp(pieces[0])) return false;
    const auto prefix = parseInteger(pieces[1]);
    if (!prefix || *prefix < 0) return false;
    const bool v4 = !pieces[0].contains(QLatin1Char(':'));
    return *prefix <= (v4 ? 32 : 128);
}

// Without a separator both searches give -1 and mid(0) keeps the whole text. "C:\Apps\tool.exe"
// becomes "tool".
QString executableNameFromPath(const QString& path) {
    // A Windows path ends at its last backslash, a Linux one at its last slash.
    QString last = path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
    const qsizetype at = last.indexOf(QStringLiteral(".exe"));
    if (at >= 0) last.remove(at, 4);
    return last;
}

std::optional<qint64> parseInteger(const QString& raw) {
    const QString text = raw.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Blank text, a lone sign and a bare "0x" end here, since no digit follows.
    if (i >= text.size()) return std::nullopt;
    quint64 value = 0;
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max()) + 1;
    for (; i < text.size(); ++i) {
        const int digit = base == 16 ? hexValue(text[i]) : (isAsciiDigit(text[i]) ? text[i].unicode() - u'0' : -1);
        if (digit < 0) return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        if (value > kLimit) return std::nullopt;
    }
    // 9223372036854775808 is one more than the largest qint64, so only its negative form, the
    // smallest qint64, is accepted.
    if (!negative && value == kLimit) return std::nullopt;
    // The subtraction is unsigned because the smallest qint64 has no positive counterpart that
    // could be negated.
    return negative ? qint64(0 - value) : qint64(value);
}

std::optional<QList<x::common::net::PortRange>> parsePortRanges(const QString& text) {
    QList<x::common::net::PortRange> ranges;
    // split keeps empty pieces, and rangeOf refuses them, so "80,,443", a trailing comma and empty
    // text each make the list invalid.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        std::optional<x::common::net::PortRange> range;
        if (!piece.contains(QLatin1Char('-'))) {
            // A single port becomes a range with equal ends: "80,1000-2000" gives 80-80 and
            // 1000-2000.
            range = rangeOf(piece, piece);
        } else {
            const QStringList ends = piece.split(QLatin1Char('-'));
            // "1-2-3" has three ends and leaves range unset, which the check below turns into a
            // failure.
            if (ends.size() == 2) range = rangeOf(ends[0], ends[1]);
        }
        if (!range) return std::nullopt;
        ranges.append(*range);
    }
    if (ranges.isEmpty()) return std::nullopt;
    return ranges;
}

QString formatPortRanges(const QList<x::common::net::PortRange>& ranges) {
    QStringList pieces;
    pieces.reserve(ranges.size());
    // Equal ends are written as one number, so 80-80 comes out as "80" and can be parsed again.
    for (const auto& r : ranges)
        pieces << (r.from() == r.to() ? QString::number(r.from())
                                      : QString::number(r.from()) + QLatin1Char('-') + QString::number(r.to()));
    return pieces.join(QLatin1Char(','));
}

QString portsText(const x::OutboundHandlerConfig& node) {
    // The list of ranges wins over the single port; a port of 0 counts as unset and gives empty
    // text.
    if (node.ports_size() > 0) return formatPortRanges(QList<x::common::net::PortRange>(node.ports().begin(), node.ports().end()));
    if (node.port() != 0) return QString::number(node.port());
    return {};
}

// Unlike portsText, this ignores the list of ranges.
quint32 singlePortOf(const x::OutboundHandlerConfig& node) { return node.port(); }

} // namespace core
