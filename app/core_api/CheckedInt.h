#pragma once

#include <concepts>
#include <cstdint>

namespace google::protobuf {
class Message;
}

namespace core_api {

// Range-checked conversions for values that enter 32-bit fields from wider types (row ids,
// numbers typed into forms). A value out of range raises engine::AppError with the message's
// field in the text; nothing narrows silently.

// For a singular int32/uint32 field of `owner`, named by its number. Code name "invalid-argument".
std::int32_t toInt32Field(const google::protobuf::Message& owner, int fieldNumber, std::int64_t value);
std::int32_t toInt32Field(const google::protobuf::Message& owner, int fieldNumber, std::uint64_t value);
std::uint32_t toUint32Field(const google::protobuf::Message& owner, int fieldNumber, std::int64_t value);
std::uint32_t toUint32Field(const google::protobuf::Message& owner, int fieldNumber, std::uint64_t value);

// For an element added to a repeated int32/uint32 field. Code name "range".
std::int32_t toInt32Element(std::int64_t value);
std::int32_t toInt32Element(std::uint64_t value);
std::uint32_t toUint32Element(std::int64_t value);
std::uint32_t toUint32Element(std::uint64_t value);

// Any integer type: picks the signed or unsigned overload without ambiguity.
template <std::integral T>
std::int32_t toInt32(const google::protobuf::Message& owner, int fieldNumber, T value) {
    if constexpr (std::signed_integral<T>) return toInt32Field(owner, fieldNumber, std::int64_t{value});
    else return toInt32Field(owner, fieldNumber, std::uint64_t{value});
}
template <std::integral T>
std::uint32_t toUint32(const google::protobuf::Message& owner, int fieldNumber, T value) {
    if constexpr (std::signed_integral<T>) return toUint32Field(owner, fieldNumber, std::int64_t{value});
    else return toUint32Field(owner, fieldNumber, std::uint64_t{value});
}
template <std::integral T>
std::int32_t toInt32(T value) {
    if constexpr (std::signed_integral<T>) return toInt32Element(std::int64_t{value});
    else return toInt32Element(std::uint64_t{value});
}
template <std::integral T>
std::uint32_t toUint32(T value) {
    if constexpr (std::signed_integral<T>) return toUint32Element(std::int64_t{value});
    else return toUint32Element(std::uint64_t{value});
}

} // namespace core_api
