// The compiled schema against the checked-in listing: names, numbers, types, labels and oneofs
// must match exactly, because the core reads the same bytes with its own schema.

#include "SchemaWalk.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using Blocks = std::map<std::string, std::vector<std::string>>;  // "message x.Foo" -> its lines

// Counts are kept beside the blocks so that ListingHoldsTheWholeSchema can pin them; services get
// a block but no count.
struct Listing {
    Blocks blocks;
    int messages = 0;
    int enums = 0;
    int methods = 0;
};

// A line without indentation opens a block, and the indented lines after it belong to that block;
// empty lines and lines starting with # are skipped. A file that can't be opened throws, which
// fails the calling test.
Listing readListing() {
    QFile file(QStringLiteral(CORE_API_SCHEMA_LISTING));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open " CORE_API_SCHEMA_LISTING);
    Listing listing;
    std::istringstream in(file.readAll().toStdString());
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] != ' ') {
            current = line;
            // Creates the block even when no items follow, so a message without fields is still
            // compared.
            listing.blocks[current];
            if (line.rfind("message ", 0) == 0) ++listing.messages;
            if (line.rfind("enum ", 0) == 0) ++listing.enums;
            continue;
        }
        const std::string item = line.substr(line.find_first_not_of(' '));
        if (item.rfind("method ", 0) == 0) ++listing.methods;
        listing.blocks[current].push_back(item);
    }
    return listing;
}

// Enums and messages give their full name, scalars the proto keyword such as uint32.
std::string typeOf(const FieldDescriptor* field) {
    switch (field->type()) {
    case FieldDescriptor::TYPE_ENUM: return field->enum_type()->full_name();
    case FieldDescriptor::TYPE_MESSAGE: return field->message_type()->full_name();
    default: return field->type_name();
    }
}

// Builds the text a listing line must have, for example: field 3 names string repeated. Maps come
// first because a map field also counts as repeated. A proto3 optional field reads as singular,
// since its synthetic oneof is not a real one.
std::string fieldLine(const FieldDescriptor* field) {
    std::string type;
    std::string label;
    if (field->is_map()) {
        type = "map<" + typeOf(field->message_type()->map_key()) + "," + typeOf(field->message_type()->map_value()) + ">";
        label = "map";
    } else {
        type = typeOf(field);
        if (field->real_containing_oneof() != nullptr) label = "oneof:" + field->real_containing_oneof()->name();
        else if (field->is_repeated()) label = field->is_packed() ? "packed" : "repeated";
        else label = "singular";
    }
    return "field " + std::to_string(field->number()) + " " + field->name() + " " + type + " " + label;
}

// Keys and lines take the same form as in the listing, so CompiledSchemaEqualsListing can compare
// plain strings. A type without members still gets an empty block through operator[].
Blocks compiledBlocks() {
    const auto& schema = core_api::testing::compiledSchema();
    Blocks blocks;
    for (const Descriptor* message : schema.messages) {
        auto& lines = blocks["message " + message->full_name()];
        for (int i = 0; i < message->field_count(); ++i) lines.push_back(fieldLine(message->field(i)));
    }
    for (const auto* e : schema.enums) {
        auto& lines = blocks["enum " + e->full_name()];
        for (int i = 0; i < e->value_count(); ++i)
            lines.push_back("value " + e->value(i)->name() + " " + std::to_string(e->value(i)->number()));
    }
    for (const auto* service : schema.services) {
        auto& lines = blocks["service " + service->full_name()];
        for (int i = 0; i < service->method_count(); ++i) {
            const auto* method = service->method(i);
            // Client streaming is not part of this schema; it would show as a mismatch.
            const std::string kind = method->client_streaming() ? "client-stream"
                                     : method->server_streaming() ? "stream"
                                                                  : "unary";
            lines.push_back("method " + method->name() + " " + method->input_type()->full_name() + " " +
                            method->output_type()->full_name() + " " + kind);
        }
    }
    return blocks;
}

TEST(Schema, EveryProtoFileIsCompiledIn) {
    const auto& schema = core_api::testing::compiledSchema();
    // gtest evaluates the streamed message just on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(schema.missingFiles.empty()) << schema.missingFiles.front();
    for (const auto* file : schema.files) {
        SCOPED_TRACE(file->name());
        // fieldLine does not show the syntax, and compiledSchema collects no extensions, so the
        // listing comparison would miss a change in either.
        EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
        EXPECT_EQ(file->extension_count(), 0);
    }
}

TEST(Schema, ListingHoldsTheWholeSchema) {
    const Listing listing = readListing();
    // Fixed numbers catch a type dropped from listing and schema together, which
    // CompiledSchemaEqualsListing would accept.
    EXPECT_EQ(listing.messages, 150);
    EXPECT_EQ(listing.enums, 17);
    EXPECT_EQ(listing.methods, 33);
}

TEST(Schema, CompiledSchemaCountsMatch) {
    const auto& schema = core_api::testing::compiledSchema();
    int methods = 0;
    int oneofs = 0;
    int maps = 0;
    for (const auto* service : schema.services) methods += service->method_count();
    for (const Descriptor* message : schema.messages) {
        // Counts real oneofs, leaving out the synthetic ones of proto3 optional fields.
        oneofs += message->real_oneof_decl_count();
        for (int i = 0; i < message->field_count(); ++i) maps += message->field(i)->is_map() ? 1 : 0;
    }
    EXPECT_EQ(schema.messages.size(), 150u);
    EXPECT_EQ(schema.enums.size(), 17u);
    EXPECT_EQ(schema.services.size(), 2u);
    EXPECT_EQ(methods, 33);
    EXPECT_EQ(oneofs, 9);
    EXPECT_EQ(maps, 5);
}

TEST(Schema, CompiledSchemaEqualsListing) {
    const Blocks expected = readListing().blocks;
    const Blocks actual = compiledBlocks();
    // This pass compares contents and finds blocks missing from the build; the one after it finds
    // blocks missing from the listing. Both are needed, as each looks up just the names of its own
    // side.
    for (const auto& [name, lines] : expected) {
        SCOPED_TRACE(name);
        const auto found = actual.find(name);
        if (found == actual.end()) {
            ADD_FAILURE() << "not compiled in";
            continue;
        }
        // Order is not part of the wire format; numbers and names are.
        std::vector<std::string> want = lines;
        std::vector<std::string> have = found->second;
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        EXPECT_EQ(have, want);
    }
    for (const auto& [name, lines] : actual) {
        EXPECT_TRUE(expected.count(name)) << name << " is compiled in but not in the listing";
    }
}

} // namespace
