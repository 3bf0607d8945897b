#pragma once

#include <optional>
#include <utility>

namespace db {

// One field of a companion: present with a value (for a nullable column the value may itself be
// null, which writes NULL) or absent, which leaves the column to its default on insert and
// unchanged on update.
template <typename T>
class ColumnValue {
public:
    ColumnValue() = default;
    // Implicit, so that a companion field is written as {.name = text}.
    ColumnValue(T value) : m_value(std::move(value)) {}

    static ColumnValue absent() { return {}; }

    bool present() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }

    bool operator==(const ColumnValue&) const = default;

private:
    std::optional<T> m_value;
};

template <typename T>
ColumnValue<T> Value(T value) {
    return ColumnValue<T>(std::move(value));
}

// Present with SQL NULL, for nullable columns.
template <typename T>
ColumnValue<std::optional<T>> NullValue() {
    return ColumnValue<std::optional<T>>(std::nullopt);
}

} // namespace db
