/*
 * Builds replies byte by byte and checks that decodeReplyWithLines agrees with decoders that take
 * the reply in one piece. Replies that parse are split into failed lines and the remaining message
 * and compared with what ParseFromString yields; replies that don't must raise the same error text
 * as decodeReply. Both suites repeat each case with the bytes in one slice and in slices of one
 * and three bytes, so tags, lengths and contents fall across slice edges.
 */
#include "ReplyWithLines.h"

#include "AppError.h"
#include "WireCodec.h"

#include "x/api/api.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/status.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core_api::testing {
namespace {

using x::api::UpdateSubscriptionResponse;

constexpr int kLinesField = UpdateSubscriptionResponse::kFailedNodesFieldNumber;

// Seven bits per byte, lowest group first, with the high bit set while more bytes follow: 300
// becomes 0xac 0x02. The do-while makes zero one byte instead of none.
std::string varint(std::uint64_t value) {
    std::string bytes;
    do {
        bytes += static_cast<char>((value & 0x7f) | (value > 0x7f ? 0x80 : 0));
        value >>= 7;
    } while (value != 0);
    return bytes;
}
// Wire type 0 is a varint, so the tag is the field number shifted by three: field 9 gives 0x48.
std::string number(int field, std::uint64_t value) { return varint(std::uint64_t(field) << 3) + varint(value); }
// Wire type 2 is length-delimited: tag, byte count, then the bytes. Field 5 gives the tag 0x2a.
std::string text(int field, const std::string& bytes) {
    return varint((std::uint64_t(field) << 3) | 2) + varint(bytes.size()) + bytes;
}
std::string line(const std::string& bytes) { return text(kLinesField, bytes); }
// The inner message is encoded first because the outer field needs its length.
std::string reason(const std::string& link, const std::string& why) { return text(5, text(1, link) + text(2, why)); }

// The reply cut into slices of `size` bytes (all of it in one when 0), as a network read leaves it.
grpc::ByteBuffer sliced(const std::string& bytes, std::size_t size) {
    std::vector<grpc::Slice> slices;
    // An empty reply still gets one empty slice, since the loop below adds none for it.
    if (size == 0 || bytes.empty()) slices.emplace_back(bytes);
    // The last slice may be shorter: 7 bytes at size 3 give 3, 3 and 1. Size 0 must skip the loop,
    // as it would never advance.
    for (std::size_t at = 0; size != 0 && at < bytes.size(); at += size) slices.emplace_back(bytes.substr(at, size));
    return grpc::ByteBuffer(slices.data(), slices.size());
}

// Map entries have no fixed order in a normal encoding, so two equal messages could differ in
// bytes. Comparing encodings rather than fields also covers unknown fields and their order.
std::string deterministic(const google::protobuf::Message& message) {
    std::string bytes;
    google::protobuf::io::StringOutputStream sink(&bytes);
    google::protobuf::io::CodedOutputStream output(&sink);
    output.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&output);
    // The string sink grows ahead of what is written; Trim gives the unused tail back before the
    // string is returned.
    output.Trim();
    return bytes;
}

struct WalkCase {
    const char* name;
    std::string bytes;
};
// googletest calls this for failure messages, which then show the case name instead of raw bytes.
void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

// Whatever the generated parser makes of the whole reply is the answer: its failed lines as the
// lines, the rest as the message, and on bytes it refuses, the error decodeReply throws.
class ReplyWithLines : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ReplyWithLines, SplitsTheReplyAsTheParserReadsItAtAnySliceSize) {
    UpdateSubscriptionResponse whole;
    ASSERT_TRUE(whole.ParseFromString(GetParam().bytes)) << "a case the parser accepts";
    engine::TextLines expectedLines;
    for (const std::string& entry : whole.failednodes()) expectedLines.append(entry);
    // Cleared only after the lines are copied; what remains is the expected message.
    whole.clear_failednodes();
    for (std::size_t size : {0, 1, 3}) {
        SCOPED_TRACE(size);
        UpdateSubscriptionResponse rest;
        const engine::TextLines lines = detail::decodeReplyWithLines(sliced(GetParam().bytes, size), kLinesField, rest);
        EXPECT_EQ(lines, expectedLines);
        EXPECT_EQ(deterministic(rest), deterministic(whole));
    }
}

// Some tags are written by hand: 0x5b and 0x5c open and close a group in field 11, and 0x6d is a
// four-byte value in field 13. The count of 5 inside the group belongs to the group, so field 1
// ends as 3. In the interleaved case field 1 comes twice and the later 4 replaces the 1.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ReplyWithLines,
    ::testing::Values(
        WalkCase{"empty_reply", ""},
        WalkCase{"counts_only", number(1, 2) + number(2, 1) + number(3, 40)},
        WalkCase{"interleaved_later_count_wins",
                 number(1, 1) + line("broken") + reason("https://a.example/s", "HTTP 404") + line("also broken") +
                     number(2, 2) + reason("https://b.example/s", "no node") + line("last") + number(3, 7) +
                     number(1, 4)},
        WalkCase{"unknown_fields_kept_in_order",
                 line("a") + number(9, 300) + text(10, "new") + line("b") + "\x5b" + number(1, 5) + "\x5c" +
                     std::string("\x6d\x01\x02\x03\x04", 5) + number(1, 3)},
        WalkCase{"empty_lines", line("") + line("x") + line("")},
        WalkCase{"non_ascii", line("节点 3") + line("🇯🇵 Tokyo #1") + line("ü")},
        WalkCase{"a_line_longer_than_a_slice", line(std::string(300, 'A')) + line("b")},
        WalkCase{"lines_field_with_another_wire_type_is_unknown", number(kLinesField, 5) + line("kept")}),
    [](const auto& info) { return std::string(info.param.name); });

class RefusedReply : public ::testing::TestWithParam<WalkCase> {};

TEST_P(RefusedReply, FailsAsDecodeReplyFailsAndLeavesTheMessage) {
    UpdateSubscriptionResponse oracle;
    ASSERT_FALSE(oracle.ParseFromString(GetParam().bytes)) << "a case the parser refuses";
    std::optional<engine::AppError> expected;
    try {
        UpdateSubscriptionResponse whole;
        detail::decodeReply(GetParam().bytes, whole);
    } catch (const engine::AppError& error) {
        // If decodeReply does not throw, this stays empty and the assertion below stops the test.
        expected = error;
    }
    ASSERT_TRUE(expected);
    for (std::size_t size : {0, 1, 3}) {
        SCOPED_TRACE(size);
        UpdateSubscriptionResponse rest;
        // A marker: a decode that cleared or partly filled the message before failing would change
        // it.
        rest.set_success(9);
        try {
            detail::decodeReplyWithLines(sliced(GetParam().bytes, size), kLinesField, rest);
            ADD_FAILURE() << "decoded";
        } catch (const engine::AppError& error) {
            EXPECT_EQ(error.text(), expected->text());
            EXPECT_EQ(error.code(), static_cast<int>(grpc::StatusCode::INTERNAL));
        }
        EXPECT_EQ(rest.success(), 9);
        EXPECT_EQ(rest.fail(), 0);
    }
}

// In the first case the length says 10 but three bytes follow. 0x0f is field 1 with wire type 7,
// which does not exist, and 0x0c closes a group that was never opened. In the last case the outer
// length is right but the inner one says 5 with two bytes left; its literal is split because
// "\x05ab" would be read as a single escape.
INSTANTIATE_TEST_SUITE_P(
    Malformed, RefusedReply,
    ::testing::Values(
        WalkCase{"line_cut_short", number(2, 1) + line("abc") + varint((kLinesField << 3) | 2) + varint(10) + "abc"},
        WalkCase{"length_varint_cut", line("a") + varint((kLinesField << 3) | 2) + "\x80"},
        WalkCase{"count_cut_short", number(2, 1) + line("a") + "\x08\x80"},
        WalkCase{"wire_type_seven", line("a") + "\x0f" + line("b")},
        WalkCase{"tag_zero", line("a") + std::string(1, '\0') + number(1, 1)},
        WalkCase{"group_end_without_start", number(2, 1) + "\x0c" + line("a")},
        WalkCase{"line_not_utf8", line("ok") + line("\xff\xfe") + number(1, 1)},
        WalkCase{"reason_entry_malformed_inside", line("a") + text(5, "\x0a\x05" "ab") + number(1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace core_api::testing
