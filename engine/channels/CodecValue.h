#pragma once

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace engine::channels {

class Value;
using ValueList = std::vector<Value>;
// Pairs in wire order; keys may be any value.
using ValueMap = std::vector<std::pair<Value, Value>>;

struct Null {
    bool operator==(const Null&) const = default;
};

// A value of an API's own type (type byte 128 and up), carried as the list of its fields.
struct CustomValue {
    std::uint8_t type = 0;
    ValueList fields;
    bool operator==(const CustomValue& other) const;
};

// One value of the standard message codec. Integers of either wire width are one kind here;
// the codec's options decide the width they are written with.
class Value {
public:
    using Storage = std::variant<Null, bool, std::int64_t, double, QString, QByteArray,
                                 std::vector<std::int32_t>, std::vector<std::int64_t>,
                                 std::vector<float>, std::vector<double>, ValueList, ValueMap,
                                 CustomValue>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(Null) {}
    Value(bool value) : m_storage(value) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Value(I value) : m_storage(static_cast<std::int64_t>(value)) {}
    Value(double value) : m_storage(value) {}
    Value(QString value) : m_storage(std::move(value)) {}
    Value(const char* utf8) : m_storage(QString::fromUtf8(utf8)) {}
    Value(QByteArray bytes) : m_storage(std::move(bytes)) {}
    Value(std::vector<std::int32_t> values) : m_storage(std::move(values)) {}
    Value(std::vector<std::int64_t> values) : m_storage(std::move(values)) {}
    Value(std::vector<float> values) : m_storage(std::move(values)) {}
    Value(std::vector<double> values) : m_storage(std::move(values)) {}
    Value(ValueList values) : m_storage(std::move(values)) {}
    Value(ValueMap entries) : m_storage(std::move(entries)) {}
    Value(CustomValue custom) : m_storage(std::move(custom)) {}

    bool isNull() const { return std::holds_alternative<Null>(m_storage); }
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&m_storage);
    }
    const Storage& storage() const { return m_storage; }

    bool operator==(const Value& other) const;

private:
    Storage m_storage;
};

// A short readable form for logs and test failures, e.g. [7, null, "x"].
QString describe(const Value& value);

} // namespace engine::channels
