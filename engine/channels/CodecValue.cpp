/*
 * Compares codec values and renders them as text. describe() tests the variant's alternatives in
 * turn and calls itself for the items of lists and maps, so a nested value comes out as one
 * string.
 */
#include "channels/CodecValue.h"

#include <QStringList>

namespace engine::channels {

// Compares the type, then the fields through Value's operator==, which comes back here for nested
// custom values, so equality is deep.
bool CustomValue::operator==(const CustomValue& other) const = default;

// Written out: clang 14, which builds the fuzzers, crashes on the defaulted form of this one.
bool Value::operator==(const Value& other) const { return m_storage == other.m_storage; }

namespace {

// Angle brackets set a typed number vector apart: 1 and 2 read <1, 2> here but [1, 2] as a
// ValueList. The element type does not show.
template <typename T>
QString describeNumbers(const std::vector<T>& values) {
    QStringList parts;
    for (const T& v : values) parts << QString::number(v);
    return QStringLiteral("<") + parts.join(QStringLiteral(", ")) + QStringLiteral(">");
}

} // namespace

QString describe(const Value& value) {
    const auto& s = value.storage();
    if (std::holds_alternative<Null>(s)) return QStringLiteral("null");
    if (const auto* b = std::get_if<bool>(&s)) return *b ? QStringLiteral("true") : QStringLiteral("false");
    if (const auto* i = std::get_if<std::int64_t>(&s)) return QString::number(*i);
    // Six significant digits, the default of QString::number, so 0.12345678 reads 0.123457, and
    // 2.0 reads 2 like an integer.
    if (const auto* d = std::get_if<double>(&s)) return QString::number(*d);
    if (const auto* t = std::get_if<QString>(&s)) return QLatin1Char('"') + *t + QLatin1Char('"');
    if (const auto* bytes = std::get_if<QByteArray>(&s))
        return QStringLiteral("bytes(") + QString::fromLatin1(bytes->toHex()) + QLatin1Char(')');
    if (const auto* v = std::get_if<std::vector<std::int32_t>>(&s)) return describeNumbers(*v);
    if (const auto* v = std::get_if<std::vector<std::int64_t>>(&s)) return describeNumbers(*v);
    if (const auto* v = std::get_if<std::vector<float>>(&s)) return describeNumbers(*v);
    if (const auto* v = std::get_if<std::vector<double>>(&s)) return describeNumbers(*v);
    if (const auto* list = std::get_if<ValueList>(&s)) {
        QStringList parts;
        for (const Value& item : *list) parts << describe(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (const auto* map = std::get_if<ValueMap>(&s)) {
        QStringList parts;
        for (const auto& [k, v] : *map) parts << describe(k) + QStringLiteral(": ") + describe(v);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // The one alternative left. Wrapping the fields in a Value reuses the list form, so type 130
    // with the fields 1 and null reads #130[1, null].
    const auto& custom = std::get<CustomValue>(s);
    return QStringLiteral("#") + QString::number(custom.type) + describe(Value(custom.fields));
}

} // namespace engine::channels
