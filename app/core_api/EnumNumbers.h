#pragma once

#include <google/protobuf/generated_enum_reflection.h>

#include <optional>

namespace core_api {

// The enumeration value with this number, or none for a negative number, one beyond the table or
// one in a gap of it. Enumeration fields keep numbers they do not know (and write them back), so
// readers go through here and treat none as unrecognised, never as the zero value.
template <typename E>
std::optional<E> fromNumber(int number) {
    if (google::protobuf::GetEnumDescriptor<E>()->FindValueByNumber(number) == nullptr) return std::nullopt;
    return static_cast<E>(number);
}

} // namespace core_api
