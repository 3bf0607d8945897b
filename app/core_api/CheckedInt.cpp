/*
 * Narrows 64-bit values to 32 bits and throws instead of wrapping. The field versions first look
 * up the field through the message's descriptor, then check the range, and name the field in the
 * error. The element versions check only the range.
 */
#include "CheckedInt.h"

#include "AppError.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace core_api {

namespace {

using google::protobuf::FieldDescriptor;

// Held as 64-bit values, so the comparisons below happen before anything is narrowed.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();

// Runs even when the value is in range, so a wrong field number or sign shows up on the first
// call. It throws std::logic_error, because that is a mistake in the calling code; a bad value
// raises engine::AppError instead.
const FieldDescriptor& field32(const google::protobuf::Message& owner, int fieldNumber,
                               FieldDescriptor::CppType expected) {
    const FieldDescriptor* field = owner.GetDescriptor()->FindFieldByNumber(fieldNumber);
    if (field == nullptr || field->is_repeated() || field->cpp_type() != expected) {
        throw std::logic_error("field " + std::to_string(fieldNumber) + " of " + owner.GetDescriptor()->full_name() +
                               " is not a singular 32-bit field of the expected sign");
    }
    return *field;
}

[[noreturn]] void throwFieldRange(const google::protobuf::Message& owner, const FieldDescriptor& field,
                                  const std::string& value, bool isSigned) {
    const std::string text = "Illegal to set field " + field.name() + " (" + std::to_string(field.number()) +
                             ") of " + owner.GetDescriptor()->full_name() + " to value (" + value +
                             "): out of range for " + (isSigned ? "signed" : "unsigned") + " 32-bit int";
    throw engine::AppError(QString::fromStdString(text), QStringLiteral("invalid-argument"));
}

// Has no owner or field to name, so the text holds only the value and the expected type.
[[noreturn]] void throwElementRange(const std::string& value, bool isSigned) {
    const std::string text =
        "Value (" + value + ") is not " + (isSigned ? "a signed int32" : "an unsigned int32");
    throw engine::AppError(QString::fromStdString(text), QStringLiteral("range"));
}

} // namespace

std::int32_t toInt32Field(const google::protobuf::Message& owner, int fieldNumber, std::int64_t value) {
    const FieldDescriptor& field = field32(owner, fieldNumber, FieldDescriptor::CPPTYPE_INT32);
    if (value < kInt32Min || value > kInt32Max) throwFieldRange(owner, field, std::to_string(value), true);
    return static_cast<std::int32_t>(value);
}

// An unsigned value needs only the upper check. The limit is cast to unsigned, not the value to
// signed: 18446744073709551615 would turn into -1 and pass. 2147483647 is accepted and 2147483648
// is refused.
std::int32_t toInt32Field(const google::protobuf::Message& owner, int fieldNumber, std::uint64_t value) {
    const FieldDescriptor& field = field32(owner, fieldNumber, FieldDescriptor::CPPTYPE_INT32);
    if (value > static_cast<std::uint64_t>(kInt32Max)) throwFieldRange(owner, field, std::to_string(value), true);
    return static_cast<std::int32_t>(value);
}

std::uint32_t toUint32Field(const google::protobuf::Message& owner, int fieldNumber, std::int64_t value) {
    const FieldDescriptor& field = field32(owner, fieldNumber, FieldDescriptor::CPPTYPE_UINT32);
    // Without the check for negatives, -1 would become 4294967295 in the cast.
    if (value < 0 || value > kUint32Max) throwFieldRange(owner, field, std::to_string(value), false);
    return static_cast<std::uint32_t>(value);
}

std::uint32_t toUint32Field(const google::protobuf::Message& owner, int fieldNumber, std::uint64_t value) {
    const FieldDescriptor& field = field32(owner, fieldNumber, FieldDescriptor::CPPTYPE_UINT32);
    if (value > static_cast<std::uint64_t>(kUint32Max)) throwFieldRange(owner, field, std::to_string(value), false);
    return static_cast<std::uint32_t>(value);
}

// The limits themselves are accepted: -2147483648 and 2147483647 pass, one step beyond either
// throws.
std::int32_t toInt32Element(std::int64_t value) {
    if (value < kInt32Min || value > kInt32Max) throwElementRange(std::to_string(value), true);
    return static_cast<std::int32_t>(value);
}

std::int32_t toInt32Element(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(kInt32Max)) throwElementRange(std::to_string(value), true);
    return static_cast<std::int32_t>(value);
}

std::uint32_t toUint32Element(std::int64_t value) {
    if (value < 0 || value > kUint32Max) throwElementRange(std::to_string(value), false);
    return static_cast<std::uint32_t>(value);
}

// 4294967295 passes; 4294967296 throws, where a plain cast would give 0.
std::uint32_t toUint32Element(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(kUint32Max)) throwElementRange(std::to_string(value), false);
    return static_cast<std::uint32_t>(value);
}

} // namespace core_api
