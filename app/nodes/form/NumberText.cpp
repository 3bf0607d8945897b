/*
 * Reads typed text as an integer first and then checks that it fits its destination, reporting
 * either failure as an empty optional. The field variants leave the range to the checked
 * conversion for that message field, while the 64-bit ones need no field. The way back,
 * numberOrEmpty, drops zeros so that an unset number shows as an empty text.
 */
#include "NumberText.h"

#include "AppError.h"
#include "CheckedInt.h"
#include "Validators.h"

namespace nodes {

std::optional<std::uint32_t> uint32FieldValue(const google::protobuf::Message& owner, int fieldNumber,
                                              const QString& text) {
    const auto value = core::parseInteger(text);
    if (!value) return std::nullopt;
    // The conversion reports a value that does not fit by throwing, and the catch turns that into
    // the same result as unreadable text.
    try {
        return core_api::toUint32Field(owner, fieldNumber, std::int64_t{*value});
    } catch (const engine::AppError&) {
        return std::nullopt;   // out of the field's range: the caller shows its own message
    }
}

std::optional<std::int32_t> int32FieldValue(const google::protobuf::Message& owner, int fieldNumber,
                                            const QString& text) {
    const auto value = core::parseInteger(text);
    if (!value) return std::nullopt;
    try {
        return core_api::toInt32Field(owner, fieldNumber, std::int64_t{*value});
    } catch (const engine::AppError&) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> int64Value(const QString& text) {
    const auto value = core::parseInteger(text);
    if (!value) return std::nullopt;
    return std::int64_t{*value};
}

std::optional<std::uint64_t> uint64Value(const QString& text) {
    const auto value = core::parseInteger(text);
    // Negatives must be refused before the cast, which would turn -1 into 18446744073709551615.
    if (!value || *value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

QString numberOrEmpty(std::int64_t value) { return value == 0 ? QString() : QString::number(value); }
QString numberOrEmpty(std::uint64_t value) { return value == 0 ? QString() : QString::number(value); }

} // namespace nodes
