/*
 * Turns a protobuf message into JSON by walking its set fields through reflection, masking those
 * that a list of names marks as secret. Work enters at toJson, which handles repeated fields
 * itself and leaves one value at a time to scalar; scalar calls toJson again for nested messages,
 * so masking and list shortening apply at each depth. Whether to mask is decided from the field's
 * descriptor, not from its value. No state is kept between calls.
 */
#include "MessageJson.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string_view>

namespace devcore {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using nlohmann::json;

constexpr std::string_view redactedText = "<redacted>";

// Field names that hold a secret in any message of the schema.
constexpr std::array<std::string_view, 9> secretNames = {
    "password", "secret", "auth", "privateKey", "seed",
    "sudoPassword", "sshKey", "sshKeyPassphrase", "key"};

// Full names of further secret fields whose plain name is harmless elsewhere.
constexpr std::array<std::string_view, 5> secretFields = {
    "x.api.UploadLogRequest.body", "x.api.DecodeRequest.data", "x.api.DeployRequest.hysteriaConfig",
    "x.api.DeployRequest.xrayConfig", "x.api.DeployRequest.files"};

// A name in secretNames matches in whatever message it occurs, one in secretFields only in the
// message it spells out. Matching is exact and case-sensitive, so a renamed schema field needs its
// entry renamed too.
bool isSecret(const FieldDescriptor& field) {
    // "key" is a secret in certificates; in map entries and headers it is only a name.
    if (field.name() == "key" && field.containing_type()->options().map_entry()) return false;
    // Must come before the lists: "key" is in secretNames, and without this exit it would be
    // masked in each message that has such a field.
    if (field.name() == "key" && field.containing_type()->full_name() != "x.tls.Certificate")
        return false;
    for (std::string_view name : secretNames)
        if (field.name() == name) return true;
    for (std::string_view name : secretFields)
        if (field.full_name() == name) return true;
    return false;
}

// Encodes each three bytes as four characters and pads the last group with '='. Empty data gives
// an empty string.
std::string base64(const std::string& data) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Compares i + 2 with the size because size() - 2 would wrap around for data shorter than two
    // bytes. The loop leaves i at the start of the incomplete group, if there is one.
    for (; i + 2 < data.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise widen to a
        // negative number and spill into the other bytes' bits.
        const unsigned v = static_cast<unsigned char>(data[i]) << 16 |
                           static_cast<unsigned char>(data[i + 1]) << 8 |
                           static_cast<unsigned char>(data[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    // One byte left fills two characters: "M" (77) gives 77 >> 2 = 19, T, then (77 & 3) << 4 = 16,
    // Q, so "TQ==".
    if (i + 1 == data.size()) {
        const unsigned v = static_cast<unsigned char>(data[i]) << 16;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        // Two bytes left fill three characters: "Ma" becomes "TWE=".
        const unsigned v = static_cast<unsigned char>(data[i]) << 16 |
                           static_cast<unsigned char>(data[i + 1]) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Declared ahead because scalar and toJson call each other.
json toJson(const Message& message);

// Reads item `index` of a repeated field, or the field itself, in which case index is ignored.
// Reflection has separate getters for the two and aborts when the wrong one is used. 64-bit
// integers stay JSON numbers.
json scalar(const Message& message, const Reflection& reflection, const FieldDescriptor& field,
            int index) {
    const bool repeated = field.is_repeated();
    switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        return repeated ? reflection.GetRepeatedInt32(message, &field, index)
                        : reflection.GetInt32(message, &field);
    case FieldDescriptor::CPPTYPE_INT64:
        return repeated ? reflection.GetRepeatedInt64(message, &field, index)
                        : reflection.GetInt64(message, &field);
    case FieldDescriptor::CPPTYPE_UINT32:
        return repeated ? reflection.GetRepeatedUInt32(message, &field, index)
                        : reflection.GetUInt32(message, &field);
    case FieldDescriptor::CPPTYPE_UINT64:
        return repeated ? reflection.GetRepeatedUInt64(message, &field, index)
                        : reflection.GetUInt64(message, &field);
    case FieldDescriptor::CPPTYPE_DOUBLE:
        return repeated ? reflection.GetRepeatedDouble(message, &field, index)
                        : reflection.GetDouble(message, &field);
    case FieldDescriptor::CPPTYPE_FLOAT:
        return repeated ? reflection.GetRepeatedFloat(message, &field, index)
                        : reflection.GetFloat(message, &field);
    case FieldDescriptor::CPPTYPE_BOOL:
        return repeated ? reflection.GetRepeatedBool(message, &field, index)
                        : reflection.GetBool(message, &field);
    case FieldDescriptor::CPPTYPE_ENUM: {
        const int number = repeated ? reflection.GetRepeatedEnumValue(message, &field, index)
                                    : reflection.GetEnumValue(message, &field);
        // An open enum can hold a number its schema has no name for; that one is shown as the
        // number.
        const auto* value = field.enum_type()->FindValueByNumber(number);
        return value != nullptr ? json(value->name()) : json(number);
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        if (isSecret(field)) return redactedText;
        const std::string text = repeated ? reflection.GetRepeatedString(message, &field, index)
                                          : reflection.GetString(message, &field);
        // Bytes need not be valid UTF-8, and nlohmann's dump throws by default on a string that is
        // not.
        if (field.type() == FieldDescriptor::TYPE_BYTES) return base64(text);
        return text;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: {
        const Message& nested = repeated ? reflection.GetRepeatedMessage(message, &field, index)
                                         : reflection.GetMessage(message, &field);
        // A secret message is replaced whole, so not even the names of its fields show.
        if (isSecret(field)) return redactedText;
        return toJson(nested);
    }
    }
    return nullptr;
}

json toJson(const Message& message) {
    const Reflection& reflection = *message.GetReflection();
    if (message.GetDescriptor()->full_name() == "google.protobuf.Any") {
        // Packed protocol configurations carry node credentials: only the type is shown.
        const auto* typeUrl = message.GetDescriptor()->FindFieldByName("type_url");
        return json{{"@type", reflection.GetString(message, typeUrl)}};
    }
    std::vector<const FieldDescriptor*> fields;
    // Gives only fields that are set, so the redaction text also tells that a value was present. A
    // missing key means unset, or the default value for a field without presence.
    reflection.ListFields(message, &fields);
    json object = json::object();
    for (const FieldDescriptor* field : fields) {
        // Map fields count as repeated to reflection, so they come out as arrays of key and value
        // objects.
        if (field->is_repeated()) {
            // Masked before the size is read, so the number of items stays hidden as well.
            if (isSecret(*field)) {
                object[field->name()] = redactedText;
                continue;
            }
            const int size = reflection.FieldSize(message, field);
            json list = json::array();
            for (int i = 0; i < std::min(size, MessageJson::kListItemsShown); ++i)
                list.push_back(scalar(message, reflection, *field, i));
            if (size <= MessageJson::kListItemsShown) {
                object[field->name()] = std::move(list);
            } else {
                // With 20 items the loop has copied 16, giving a count of 20 beside 16 entries; a
                // list of exactly 16 stays a plain array.
                object[field->name()] = MessageJson::shortenedList(size, std::move(list));
            }
        } else {
            object[field->name()] = scalar(message, reflection, *field, 0);
        }
    }
    return object;
}

} // namespace

json MessageJson::shortenedList(int count, json first) {
    return json{{"count", count}, {"first", std::move(first)}};
}

json MessageJson::redacted(const Message& message) {
    return toJson(message);
}

} // namespace devcore
