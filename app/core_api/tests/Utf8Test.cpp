/*
 * Runs one table of byte strings through core_api::isValidUtf8 and through protobuf's own parser,
 * so that the two can't drift apart. The table holds the edges of UTF-8: the largest code point
 * and a sequence just past it, overlong forms, a surrogate and cut sequences. A second test covers
 * requireValidUtf8, which throws instead of returning false.
 */
#include "Utf8.h"

#include "AppError.h"

#include "x/config.pb.h"

#include <google/protobuf/stubs/logging.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The check must refuse exactly what a text field refuses to parse, or a stored row could still
// become unreadable.
TEST(Utf8, AcceptsWhatTextFieldsParse) {
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ascii", "vless://host:443", true},
        {"two bytes", "\xc3\xa4", true},
        {"three bytes", "\xe4\xbb\xa3\xe7\x90\x86", true},
        {"four bytes", "\xf0\x9f\x98\x80", true},
        {"largest code point", "\xf4\x8f\xbf\xbf", true},
        {"nul inside", std::string("a\0b", 3), true},
        {"lone continuation", "\x80", false},
        {"truncated sequence", "\xe4\xbb", false},
        {"bad continuation", "\xc3\x28", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"invalid lead F5", "\xf5\x80\x80\x80", false},
        {"invalid lead FF", "\xff", false},
    };
    google::protobuf::LogSilencer quiet;  // the runtime logs each refused text
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core_api::isValidUtf8(c.bytes), c.valid);
        // Field 1 as a length-delimited record. A single length byte is enough below 128 bytes;
        // the longest case here has 16.
        const std::string encoded = "\x0a" + std::string(1, static_cast<char>(c.bytes.size())) + c.bytes;
        x::UserConfig parsed;
        EXPECT_EQ(parsed.ParseFromString(encoded), c.valid);
    }
}

TEST(Utf8, RequireNamesWhatWasChecked) {
    EXPECT_NO_THROW(core_api::requireValidUtf8("ok", QStringLiteral("Share link")));
    try {
        core_api::requireValidUtf8("\xff", QStringLiteral("Share link"));
        FAIL() << "invalid text accepted";
    } catch (const engine::AppError& error) {
        // The label passed in has to open the message, so the user can tell which input was
        // refused.
        EXPECT_EQ(error.text(), QStringLiteral("Share link is not valid UTF-8 text"));
        EXPECT_EQ(error.codeName(), "invalid-data");
    }
}

} // namespace
