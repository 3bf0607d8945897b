// Every message type, filled with non-default values in every field, survives encoding and
// parsing unchanged. A field whose number, type or packing were wrong on one side would not.

#include "SchemaWalk.h"

#include "AnyPacking.h"
#include "MessageBytes.h"
#include "MessageParsing.h"

#include "x/proxy/proxy.pb.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Recursive types (split-HTTP settings and their download path) stop nesting here.
constexpr int kMaxFillDepth = 3;

// Fills a message through reflection, so the field list comes from the schema itself. The variant
// picks which member of each oneof is set, since a message can hold one at a time; variantsOf
// tells how many variants are needed.
class Filler {
public:
    explicit Filler(int variant) : m_variant(variant) {}

    void fill(Message& message, int depth) {
        const Descriptor* type = message.GetDescriptor();
        for (int i = 0; i < type->field_count(); ++i) {
            const FieldDescriptor* field = type->field(i);
            // real_containing_oneof is null for a proto3 optional field, whose oneof is synthetic,
            // so such a field is set in every variant. The modulo lets oneofs of different size
            // share one number: variant 3 picks index 3 of four members and index 1 of two.
            if (const auto* oneof = field->real_containing_oneof()) {
                if (oneof->field(m_variant % oneof->field_count()) != field) continue;
            }
            if (field->is_repeated()) {
                for (int k = 0; k < 2; ++k) addValue(message, field, k, depth);
            } else {
                setValue(message, field, 0, depth);
            }
        }
    }

private:
    // Valid UTF-8 outside ASCII. The field number and the index are part of the text, so a value
    // that lands in another field or position compares unequal.
    static std::string text(const FieldDescriptor* field, int k) {
        return "v\xC3\xA4rde-" + std::to_string(field->number()) + "-" + std::to_string(k);
    }

    // NUL and FF show up a bytes field that is handled as a C string or as UTF-8. Field 5 with k 1
    // gives 00 FF 05 01.
    static std::string bytes(const FieldDescriptor* field, int k) {
        return std::string("\x00\xFF", 2) + static_cast<char>(field->number()) + static_cast<char>(k);
    }

    // A proto3 enum starts with 0, the default that a singular field without presence does not
    // write, so the last declared value is used instead.
    static const google::protobuf::EnumValueDescriptor* lastValue(const FieldDescriptor* field) {
        const auto* e = field->enum_type();
        return e->value(e->value_count() - 1);
    }

    void fillSub(Message& sub, int depth) {
        // An Any gets a real packed message, so its type URL names a compiled type. Other
        // sub-messages are filled at depths 1 to 3; below that they stay empty, yet are present
        // because the caller created them through reflection.
        if (sub.GetDescriptor() == google::protobuf::Any::descriptor()) {
            x::proxy::VlessClientConfig vless;
            vless.set_id("c5a4e8f0-0000-4000-8000-000000000001");
            vless.set_flow("xtls-rprx-vision");
            sub.CopyFrom(core_api::pack(vless));
        } else if (depth < kMaxFillDepth) {
            fill(sub, depth + 1);
        }
    }

    void setValue(Message& message, const FieldDescriptor* field, int k, int depth) {
        const Reflection* r = message.GetReflection();
        // n varies with field and element. The bases reach ranges where a wrong type would show:
        // negative for the signed types, above the signed maximum for the unsigned ones. Field 3
        // as int32 gets -1003.
        const int n = field->number() + k;
        switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: r->SetInt32(&message, field, -1000 - n); break;
        case FieldDescriptor::CPPTYPE_INT64: r->SetInt64(&message, field, -(std::int64_t{1} << 40) - n); break;
        case FieldDescriptor::CPPTYPE_UINT32: r->SetUInt32(&message, field, 4000000000u + static_cast<unsigned>(n)); break;
        case FieldDescriptor::CPPTYPE_UINT64: r->SetUInt64(&message, field, (std::uint64_t{1} << 63) + static_cast<unsigned>(n)); break;
        case FieldDescriptor::CPPTYPE_BOOL: r->SetBool(&message, field, true); break;
        case FieldDescriptor::CPPTYPE_ENUM: r->SetEnum(&message, field, lastValue(field)); break;
        case FieldDescriptor::CPPTYPE_STRING:
            r->SetString(&message, field, field->type() == FieldDescriptor::TYPE_BYTES ? bytes(field, k) : text(field, k));
            break;
        case FieldDescriptor::CPPTYPE_MESSAGE: fillSub(*r->MutableMessage(&message, field), depth); break;
        default: ADD_FAILURE() << "unexpected field type " << field->full_name();
        }
    }

    void addValue(Message& message, const FieldDescriptor* field, int k, int depth) {
        const Reflection* r = message.GetReflection();
        const int n = field->number() + k;
        if (field->is_map()) {
            // Reflection shows a map as a repeated field of entry messages, each with a key and a
            // value.
            Message* entry = r->AddMessage(&message, field);
            // Distinct keys, or the second entry would replace the first.
            setValue(*entry, field->message_type()->map_key(), k, depth);
            setValue(*entry, field->message_type()->map_value(), k, depth);
            return;
        }
        switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: r->AddInt32(&message, field, -1000 - n); break;
        case FieldDescriptor::CPPTYPE_INT64: r->AddInt64(&message, field, -(std::int64_t{1} << 40) - n); break;
        case FieldDescriptor::CPPTYPE_UINT32: r->AddUInt32(&message, field, 4000000000u + static_cast<unsigned>(n)); break;
        case FieldDescriptor::CPPTYPE_UINT64: r->AddUInt64(&message, field, (std::uint64_t{1} << 63) + static_cast<unsigned>(n)); break;
        // List elements are written even when they are false or 0, so defaults are tested here:
        // false for k 1, and the first enum value for k 0.
        case FieldDescriptor::CPPTYPE_BOOL: r->AddBool(&message, field, k == 0); break;
        case FieldDescriptor::CPPTYPE_ENUM: r->AddEnum(&message, field, field->enum_type()->value(k % field->enum_type()->value_count())); break;
        case FieldDescriptor::CPPTYPE_STRING:
            r->AddString(&message, field, field->type() == FieldDescriptor::TYPE_BYTES ? bytes(field, k) : text(field, k));
            break;
        case FieldDescriptor::CPPTYPE_MESSAGE: fillSub(*r->AddMessage(&message, field), depth); break;
        default: ADD_FAILURE() << "unexpected field type " << field->full_name();
        }
    }

    int m_variant;
};

// How many fillings cover every member of every oneof.
int variantsOf(const Descriptor* type) {
    // Starting at 1 keeps one run for a type without oneofs. Real oneofs come before synthetic
    // ones, so indexes below real_oneof_decl_count reach just the real ones.
    int variants = 1;
    for (int i = 0; i < type->real_oneof_decl_count(); ++i) variants = std::max(variants, type->oneof_decl(i)->field_count());
    return variants;
}

// Guards the Filler itself: a field left at its default would survive the round trip without
// proving anything. Looks at the top level of the message.
void expectEveryFieldSet(const Message& message, int variant) {
    const Descriptor* type = message.GetDescriptor();
    const Reflection* r = message.GetReflection();
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* field = type->field(i);
        SCOPED_TRACE(field->name());
        if (const auto* oneof = field->real_containing_oneof()) {
            EXPECT_EQ(r->HasField(message, field), oneof->field(variant % oneof->field_count()) == field);
        } else if (field->is_repeated()) {
            // HasField may not be called on a repeated field. For a map, a size of 2 also shows
            // that the keys differed.
            EXPECT_EQ(r->FieldSize(message, field), 2);
        } else {
            EXPECT_TRUE(r->HasField(message, field));
        }
    }
}

TEST(RoundTrip, EveryMessageTypeFilledWithNonDefaultValues) {
    const auto& messages = core_api::testing::compiledSchema().messages;
    // Without a fixed count, an empty walk would let the loop pass without testing a type.
    ASSERT_EQ(messages.size(), 150u);
    for (const Descriptor* type : messages) {
        // The factory owns the prototype; the messages made with New belong to the unique_ptrs.
        const Message* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
        ASSERT_NE(prototype, nullptr) << type->full_name();
        for (int variant = 0; variant < variantsOf(type); ++variant) {
            SCOPED_TRACE(type->full_name() + " variant " + std::to_string(variant));
            std::unique_ptr<Message> original(prototype->New());
            Filler(variant).fill(*original, 0);
            expectEveryFieldSet(*original, variant);

            const std::string bytes = core_api::toBytes(*original);
            EXPECT_EQ(bytes.empty(), type->field_count() == 0);
            std::unique_ptr<Message> parsed(prototype->New());
            core_api::parseInto(*parsed, bytes);

            EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*original, *parsed));
            EXPECT_TRUE(core_api::messagesEqual(*original, *parsed));
            // Equal bytes from a second encoding rely on toBytes writing map entries in a stable
            // order.
            EXPECT_EQ(core_api::toBytes(*parsed), bytes);
            // A field number the parser does not know ends up here rather than as a parse error.
            EXPECT_EQ(parsed->GetReflection()->GetUnknownFields(*parsed).field_count(), 0);
        }
    }
}

} // namespace
