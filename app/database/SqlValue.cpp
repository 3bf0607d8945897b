/*
 * Renders a SqlValue in two ways, as SQL source for DEFAULT clauses and as text for people; the
 * two forms are not interchangeable.
 */
#include "SqlValue.h"

namespace db {

QString sqlLiteral(const SqlValue& value) {
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("NULL"); }
        QString operator()(std::int64_t v) const { return QString::number(v); }
        QString operator()(double v) const {
            // Seventeen significant digits bring back the same double when parsed, at the price of
            // texts like 0.10000000000000001 for 0.1.
            QString text = QString::number(v, 'g', 17);
            // Without a point or exponent SQLite would read an integer: 0 becomes 0.0, while 1e+20
            // stays as it is.
            if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
            return text;
        }
        QString operator()(const QString& v) const {
            QString escaped = v;
            // A lone quote would end the literal early; it's becomes 'it''s'.
            escaped.replace(u'\'', QStringLiteral("''"));
            return u'\'' + escaped + u'\'';
        }
        QString operator()(const QByteArray& v) const {
            return QStringLiteral("x'") + QString::fromLatin1(v.toHex()) + u'\'';
        }
    };
    return std::visit(Visitor{}, value);
}

QString displayText(const SqlValue& value) {
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(std::int64_t v) const { return QString::number(v); }
        // Uses Qt's default of six significant digits, so this text may not give back the exact
        // number.
        QString operator()(double v) const { return QString::number(v); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const QByteArray& v) const {
            // Shows only the size, so three bytes read as bytes(3).
            return QStringLiteral("bytes(") + QString::number(v.size()) + u')';
        }
    };
    return std::visit(Visitor{}, value);
}

} // namespace db
