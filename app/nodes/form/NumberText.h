#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace google::protobuf {
class Message;
}

namespace nodes {

// Numbers typed into the form, by the standard integer reading (sign, decimal or "0x"), and
// refused when they do not fit the field of `owner` (by field number) that they go into.
std::optional<std::uint32_t> uint32FieldValue(const google::protobuf::Message& owner, int fieldNumber,
                                              const QString& text);
std::optional<std::int32_t> int32FieldValue(const google::protobuf::Message& owner, int fieldNumber,
                                            const QString& text);
std::optional<std::int64_t> int64Value(const QString& text);
std::optional<std::uint64_t> uint64Value(const QString& text);

// A stored number as a field that may stay empty shows it: empty for 0.
QString numberOrEmpty(std::int64_t value);
QString numberOrEmpty(std::uint64_t value);

} // namespace nodes
