/*
 * Checks the limits and failure behaviour of core_api::parse and core_api::parseInto on hand-built
 * wire bytes. Small helpers make input that sits at a limit and one step past it: nesting depth
 * from nested, total size from certificateOfSize. A refusal has to arrive as engine::AppError, and
 * the target of parseInto has to keep its earlier content. The last test covers accepted input,
 * which is merged into what the target already holds.
 */
#include "MessageParsing.h"

#include "AppError.h"
#include "MessageBytes.h"

#include "x/config.pb.h"
#include "x/tls/tls.pb.h"
#include "x/transport/protocols/splithttp/splithttp.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using x::transport::protocols::splithttp::SplitHttpConfig;

// A split-HTTP configuration with `levels` sub-messages nested below the top one, alternating
// through the download path and its split-HTTP settings.
SplitHttpConfig nested(int levels) {
    SplitHttpConfig top;
    SplitHttpConfig* split = &top;
    x::transport::protocols::splithttp::DownConfig* down = nullptr;
    for (int level = 0; level < levels; ++level) {
        // Level 0 is even, so down is set before the odd branch reads it. nested(3) gives top,
        // download settings, split-HTTP settings, download settings.
        if (level % 2 == 0) {
            down = split->mutable_downloadsettings();
        } else {
            split = down->mutable_xhttpconfig();
        }
    }
    return top;
}

// Base-128 encoding, lowest seven bits first, with the high bit set on each byte but the last: 300
// gives AC 02.
std::string varint(std::uint64_t value) {
    std::string out;
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
    return out;
}

// An x.tls.Certificate encoding of exactly `total` bytes: one `certificate` record.
std::string certificateOfSize(std::size_t total) {
    // One tag byte plus the length varint. The varint is sized from total rather than from the
    // payload, so the result is exact while both need the same number of bytes: for 67108864 both
    // take 4, giving a header of 5 bytes and a payload of 67108859.
    const std::size_t header = 1 + varint(total).size();
    return "\x0a" + varint(total - header) + std::string(total - header, 'c');
}

TEST(MessageParsing, SixtyFourNestedLevelsParseAndSixtyFiveAreRefused) {
    const std::string deepest = core_api::toBytes(nested(64));
    const std::string tooDeep = core_api::toBytes(nested(65));
    ASSERT_GT(tooDeep.size(), deepest.size());

    EXPECT_NO_THROW(core_api::parse<SplitHttpConfig>(deepest));
    try {
        core_api::parse<SplitHttpConfig>(tooDeep);
        FAIL() << "65 levels parsed";
    } catch (const engine::AppError& error) {
        EXPECT_EQ(error.codeName(), "invalid-data");
        EXPECT_TRUE(error.text().contains("x.transport.protocols.splithttp.SplitHttpConfig")) << error.text().toStdString();
    }
    // The runtime alone would have taken it: the limit is ours.
    EXPECT_TRUE(SplitHttpConfig().ParseFromString(tooDeep));
}

TEST(MessageParsing, InputOfSixtyFourMebibytesParsesAndOneByteMoreIsRefused) {
    const std::string limit = certificateOfSize(core_api::kMaxMessageBytes);
    ASSERT_EQ(limit.size(), 67108864u);
    EXPECT_EQ(core_api::parse<x::tls::Certificate>(limit).certificate().size(), limit.size() - 5);

    const std::string over = certificateOfSize(core_api::kMaxMessageBytes + 1);
    x::tls::Certificate target;
    target.set_keyfilepath("kept");
    try {
        core_api::parseInto(target, over);
        FAIL() << "input over the limit parsed";
    } catch (const engine::AppError& error) {
        EXPECT_EQ(error.codeName(), "invalid-data");
        EXPECT_TRUE(error.text().contains("67108865")) << error.text().toStdString();
    }
    EXPECT_EQ(target.keyfilepath(), "kept");
    EXPECT_TRUE(target.certificate().empty());
}

TEST(MessageParsing, MalformedInputIsRefusedAndLeavesTheTargetUnchanged) {
    // A literal with a NUL needs an explicit length, and one is split where the next letter would
    // be read as part of the hex escape. The negative length is 0xFFFFFFFF, which is -1 as a
    // 32-bit number; 0C is field 1 with wire type 4.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"tag zero", std::string("\x00\x01", 2)},
        {"wire type 6", "\x0e\x01"},
        {"wire type 7", "\x0f\x01"},
        {"ends inside a length-delimited record", "\x0a\x05" "ab"},
        {"ends inside a varint", "\x10\x80"},
        {"negative length", "\x0a\xff\xff\xff\xff\x0f"},
        {"end-group tag without a group", "\x0c"},
        {"invalid UTF-8 in a text field", "\x0a\x02\xc3\x28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x::UserConfig target;
        target.set_secret("unchanged");
        EXPECT_THROW(core_api::parseInto(target, c.bytes), engine::AppError);
        EXPECT_EQ(target.secret(), "unchanged");
        // The id must stay empty too: nothing decoded before the error may reach the target.
        EXPECT_TRUE(target.id().empty());
    }
}

TEST(MessageParsing, MergesIntoTheTargetByTheWireRules) {
    x::UserConfig target;
    target.set_id("first");
    target.set_userlevel(5);
    target.set_secret("kept");
    // id given twice (the last wins), userLevel written explicitly as 0.
    core_api::parseInto(target, std::string("\x0a\x01" "a" "\x0a\x01" "b" "\x10\x00", 8));
    EXPECT_EQ(target.id(), "b");
    EXPECT_EQ(target.userlevel(), 0u);
    EXPECT_EQ(target.secret(), "kept");

    // 12 is field 2, length-delimited. A repeated field is appended to, where a scalar is
    // overwritten.
    x::SniffingConfig lists;
    lists.add_destinationoverride("http");
    core_api::parseInto(lists, "\x12\x03tls");
    ASSERT_EQ(lists.destinationoverride_size(), 2);
    EXPECT_EQ(lists.destinationoverride(0), "http");
    EXPECT_EQ(lists.destinationoverride(1), "tls");

    EXPECT_TRUE(core_api::messagesEqual(core_api::parse<x::YxConfig>({}), x::YxConfig()));
}

} // namespace
