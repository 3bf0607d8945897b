/*
 * Fills protobuf messages with test values through reflection, without naming their fields, and
 * compares messages by content. fillMessage starts a new Filler at depth 0; fill walks the
 * descriptor and hands singular fields to set and repeated ones to add, and both call fill again
 * for nested messages. One counter runs through the whole recursion, so numbers and strings differ
 * between fields, and filling the same type twice gives the same values.
 */
#include "MessageFiller.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>

#include <string>

namespace core_api::testing {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// The outermost message has depth 0, so nested messages are filled at depths 1 to 3. Without this
// limit a message type that contains itself would recurse forever.
constexpr int kMaxDepth = 3;

class Filler {
public:
    void fill(Message& message, int depth) {
        const auto* descriptor = message.GetDescriptor();
        for (int i = 0; i < descriptor->field_count(); ++i) {
            const FieldDescriptor* field = descriptor->field(i);
            const auto* oneof = field->containing_oneof();
            // Setting a second member of a oneof would clear the first, so the later ones are
            // skipped.
            if (oneof && oneof->field(0) != field) continue;
            if (field->is_repeated()) {
                for (int n = 0; n < 2; ++n) add(message, field, depth);
            } else {
                set(message, field, depth);
            }
        }
    }

private:
    void set(Message& message, const FieldDescriptor* field, int depth) {
        const auto* reflection = message.GetReflection();
        // Counted up before use, so the first value is 1 and never the zero default.
        const int value = ++m_counter;
        switch (field->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32:
                return reflection->SetInt32(&message, field, -value);
            case FieldDescriptor::CPPTYPE_INT64:
                // Shifted past 32 bits, so a cut to int32 shows: value 1 gives -8589934592.
                return reflection->SetInt64(&message, field, -(int64_t{value} << 33));
            case FieldDescriptor::CPPTYPE_UINT32:
                // Above the int32 maximum of 2147483647, so a signed mix-up would show.
                return reflection->SetUInt32(&message, field, 4000000000u + value);
            case FieldDescriptor::CPPTYPE_UINT64:
                return reflection->SetUInt64(&message, field, (uint64_t{1} << 63) + value);
            case FieldDescriptor::CPPTYPE_BOOL:
                return reflection->SetBool(&message, field, true);
            case FieldDescriptor::CPPTYPE_ENUM:
                return reflection->SetEnum(&message, field, lastValue(field));
            case FieldDescriptor::CPPTYPE_STRING:
                return reflection->SetString(&message, field, text(field, value));
            case FieldDescriptor::CPPTYPE_MESSAGE:
                // At depth 3 the field stays absent; MutableMessage would already make it present.
                if (depth < kMaxDepth)
                    fill(*reflection->MutableMessage(&message, field), depth + 1);
                return;
            default:
                return;  // the schema has no floating-point fields
        }
    }

    // The counterpart of set for repeated fields. fill calls it twice per field and each call
    // takes a new count, so with counts 7 and 8 an int32 list holds -7 and -8.
    void add(Message& message, const FieldDescriptor* field, int depth) {
        const auto* reflection = message.GetReflection();
        const int value = ++m_counter;
        switch (field->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32:
                return reflection->AddInt32(&message, field, -value);
            case FieldDescriptor::CPPTYPE_INT64:
                return reflection->AddInt64(&message, field, -(int64_t{value} << 33));
            case FieldDescriptor::CPPTYPE_UINT32:
                return reflection->AddUInt32(&message, field, 4000000000u + value);
            case FieldDescriptor::CPPTYPE_UINT64:
                return reflection->AddUInt64(&message, field, (uint64_t{1} << 63) + value);
            case FieldDescriptor::CPPTYPE_BOOL:
                return reflection->AddBool(&message, field, true);
            case FieldDescriptor::CPPTYPE_ENUM:
                return reflection->AddEnum(&message, field, lastValue(field));
            case FieldDescriptor::CPPTYPE_STRING:
                return reflection->AddString(&message, field, text(field, value));
            // At depth 3 a list of messages stays empty, but a map still gets its two entries.
            case FieldDescriptor::CPPTYPE_MESSAGE:
                // Map entries are filled like any message, so each gets its own key.
                if (depth < kMaxDepth || field->is_map())
                    fill(*reflection->AddMessage(&message, field), depth + 1);
                return;
            default:
                return;
        }
    }

    // In proto3 the first enum value is zero, so the last one differs from the default when the
    // enum has more than one.
    static const google::protobuf::EnumValueDescriptor* lastValue(const FieldDescriptor* field) {
        const auto* type = field->enum_type();
        return type->value(type->value_count() - 1);
    }

    // Bytes fields also get a zero byte and 0xff, which no UTF-8 string may hold. The explicit
    // length 2 keeps the literal from ending at its leading zero.
    static std::string text(const FieldDescriptor* field, int value) {
        std::string out = field->name() + "-" + std::to_string(value);
        if (field->type() == FieldDescriptor::TYPE_BYTES) out += std::string("\0\xff", 2);
        return out;
    }

    int m_counter = 0;
};

} // namespace

void fillMessage(Message& message) { Filler().fill(message, 0); }

bool sameMessage(const Message& a, const Message& b) {
    return a.GetDescriptor() == b.GetDescriptor() &&
           google::protobuf::util::MessageDifferencer::Equals(a, b);
}

} // namespace core_api::testing
