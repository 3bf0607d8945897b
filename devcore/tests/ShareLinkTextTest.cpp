/*
 * Feeds whole texts to ShareLinkDecoder::decode and checks what comes back: the tags of decoded
 * nodes in handlers, and the echoed lines in failednodes. The tests go from the outside of a text
 * inwards: an optional Base64 wrapper, the split into lines, bytes that are not UTF-8, then the
 * limits on line, echo and reply size. A bad line costs its own node and leaves its neighbours
 * alone, whereas a reply past its limit makes the whole call throw ReplyTooLarge.
 */
#include "HostileLines.h"
#include "ShareLinkCases.h"

#include "ShareLinkDecoder.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace devcore::tests {
namespace {

using sharelinks::ReplyTooLarge;
using sharelinks::ShareLinkDecoder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::string kTextVless = std::string("vless://") + kLinkUuid + "@v.example.com:443#a";
const std::string kTextSs = "ss://none:x@h.example:1#b";

std::vector<std::string> tagsOf(const x::api::DecodeResponse& reply) {
    std::vector<std::string> tags;
    for (const auto& handler : reply.handlers()) tags.push_back(handler.tag());
    return tags;
}

std::vector<std::string> failedOf(const x::api::DecodeResponse& reply) {
    // The iterator pair selects the vector's range constructor, which copies the strings, so the
    // result stays valid after a temporary reply is gone.
    return {reply.failednodes().begin(), reply.failednodes().end()};
}

TEST(ShareLinkText, SkipsBomCrAndBlankLinesAndKeepsTheOrder) {
    const std::string text = "\xEF\xBB\xBF" + kTextVless + "\r\n\r\n  \t\r\nnot a link\r\n  " + kTextSs +
                             "  \r\nhttp://example.com/sub\n\n";
    const auto reply = ShareLinkDecoder::decode(text);
    EXPECT_THAT(tagsOf(reply), ElementsAre("a", "b"));
    EXPECT_THAT(failedOf(reply), ElementsAre("not a link", "http://example.com/sub"));
}

TEST(ShareLinkText, EmptyAndBlankTextsGiveNothing) {
    for (const std::string text : {"", "\xEF\xBB\xBF", "\r\n\r\n", "   "}) {
        SCOPED_TRACE(text);
        const auto reply = ShareLinkDecoder::decode(text);
        EXPECT_EQ(reply.handlers_size(), 0);
        EXPECT_EQ(reply.failednodes_size(), 0);
    }
}

TEST(ShareLinkText, AWholeTextOfBase64IsUnwrappedOnce) {
    const std::string lines = kTextVless + "\r\n" + kTextSs + "\nnot-a-link\n";
    std::string wrapped = base64Of(lines);
    // The step is 78, not 76, because each insertion adds two characters: the first break fills 76
    // and 77, the next row starts at 78 and ends at 154. The size is read anew each round, as the
    // string grows.
    for (std::size_t at = 76; at < wrapped.size(); at += 78) wrapped.insert(at, "\r\n");
    const std::string urlSafe = base64Of(lines + "?>?>", true);
    // Of any three bytes in a row one is the third of its Base64 group, where '?' (0x3F) gives
    // index 63, '_', and '>' (0x3E) gives 62, '-'. So the suffix forces a character that standard
    // Base64 does not have.
    ASSERT_NE(urlSafe.find_first_of("-_"), std::string::npos);
    ASSERT_NE((lines + "?>?>").size() % 3, 0u) << "the last group is short, so it would be padded";
    struct Case {
        const char* name;
        std::string text;
    };
    for (const Case& c : {Case{"standard padded", base64Of(lines)},
                          Case{"url-safe unpadded", urlSafe},
                          Case{"wrapped at 76 columns", wrapped},
                          Case{"bom outside", "\xEF\xBB\xBF" + base64Of(lines) + "\n"},
                          Case{"bom inside", base64Of("\xEF\xBB\xBF" + lines)}}) {
        SCOPED_TRACE(c.name);
        const auto reply = ShareLinkDecoder::decode(c.text);
        EXPECT_THAT(tagsOf(reply), ElementsAre("a", "b"));
        // A lower bound, because the url-safe case carries "?>?>" as one more line that fails.
        ASSERT_GE(reply.failednodes_size(), 1);
        EXPECT_EQ(reply.failednodes(0), "not-a-link");
    }

    const std::string twice = base64Of(base64Of(kTextSs));
    EXPECT_THAT(failedOf(ShareLinkDecoder::decode(twice)), ElementsAre(base64Of(kTextSs)))
        << "the inner Base64 is a line of its own, not unwrapped again";
    // "/w==" decodes to the single byte 0xFF, and the line comes back as it was typed.
    EXPECT_THAT(failedOf(ShareLinkDecoder::decode("/w==")), ElementsAre("/w=="))
        << "Base64 of bytes that are not UTF-8 stays as it was";
}

// Many providers write the names in GBK. The links stay; each byte of a name that is not UTF-8
// becomes U+FFFD, whether the name is raw, percent-encoded or inside a VMess object, and whether
// the body is wrapped in Base64 or not. Only names are forgiven: a host in GBK still fails.
TEST(ShareLinkText, NamesInAnotherEncodingKeepTheirLinks) {
    // No byte here is part of a valid UTF-8 sequence: C3 wants a continuation byte and C0 is not
    // one, so four bytes become four U+FFFD.
    const std::string gbk = "\xC3\xC0\xB9\xFA";  // "美国" in GBK
    const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    const std::string vmessObject = std::string("{\"v\":\"2\",\"ps\":\"") + gbk +
                                    "\",\"add\":\"m.example\",\"port\":\"443\",\"id\":\"" + kLinkUuid + "\"}";
    const std::string lines = "trojan://pw@t.example:443#" + gbk + "01\n" +
                              "ss://none:x@h.example:1#%C3%C0%B9%FA02\n" + "vmess://" + base64Of(vmessObject) + "\n" +
                              "trojan://pw@t" + gbk + ".example:443#03\n";
    for (const std::string& text : {lines, base64Of(lines)}) {
        SCOPED_TRACE(text == lines ? "plain" : "base64");
        const auto reply = ShareLinkDecoder::decode(text);
        EXPECT_THAT(tagsOf(reply), ElementsAre(replaced + "01", replaced + "02", replaced));
        ASSERT_EQ(reply.failednodes_size(), 1);
        EXPECT_EQ(reply.failednodes(0), "trojan://pw@t" + replaced + ".example:443#03");
    }
}

TEST(ShareLinkText, FailedLinesAreEchoedAsUtf8CutTo1024Characters) {
    const std::string accented = "\xC3\xA9";  // é, two bytes
    std::string manyAccents;
    for (int i = 0; i < 2000; ++i) manyAccents += accented;
    std::string cutAccents;
    for (int i = 0; i < 1024; ++i) cutAccents += accented;
    struct Case {
        const char* name;
        std::string line;
        std::string echoed;
    };
    // Replacement goes byte by byte, so the three bytes of the surrogate give three U+FFFD. The
    // accented line is 4000 bytes long and is cut to 1024 characters, which are 2048 bytes.
    for (const Case& c : {Case{"bad bytes replaced", "bad\xFF\xC3line", "bad\xEF\xBF\xBD\xEF\xBF\xBDline"},
                          Case{"overlong form replaced", "x\xC0\xAFy", "x\xEF\xBF\xBD\xEF\xBF\xBDy"},
                          Case{"surrogate replaced", "x\xED\xA0\x80y",
                               "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy"},
                          Case{"cut by characters, not bytes", manyAccents, cutAccents},
                          Case{"above 64 KiB", kTextVless + std::string(70000, 'z'),
                               (kTextVless + std::string(1024, 'z')).substr(0, 1024)}}) {
        SCOPED_TRACE(c.name);
        const auto reply = ShareLinkDecoder::decode(c.line);
        EXPECT_EQ(reply.handlers_size(), 0);
        EXPECT_THAT(failedOf(reply), ElementsAre(c.echoed));
    }
}

TEST(ShareLinkText, LinesUpTo64KiBDecode) {
    // Relies on the name being the single letter after '#'; the '#' stays, so the padding added
    // next becomes the name.
    const std::string head = kTextVless.substr(0, kTextVless.size() - 1);  // without the name
    const std::string exact = head + std::string(ShareLinkDecoder::kMaxLineBytes - head.size(), 'n');
    ASSERT_EQ(exact.size(), 64u * 1024);
    // The second line is one byte over the limit and fails, while the first, exactly at it,
    // decodes with its name uncut.
    const auto reply = ShareLinkDecoder::decode(exact + "\n" + exact + "n\n");
    ASSERT_EQ(reply.handlers_size(), 1);
    EXPECT_EQ(reply.handlers(0).tag().size(), 64u * 1024 - head.size());
    EXPECT_EQ(reply.failednodes_size(), 1);
}

// Each text is 4 MiB of lines built against a step that could go quadratic: every line is
// answered, as a node or as a failed line. That the time stays linear is shown by
// sharelinks_bench (bench/sharelinks).
TEST(ShareLinkText, EveryLineOfHostileTextsIsAnswered) {
    for (const HostileText& c : hostileTexts(65000, 4u << 20)) {
        SCOPED_TRACE(c.name);
        const auto reply = ShareLinkDecoder::decode(c.text);
        // Newlines stand for lines here only if the texts end in a newline and have no blank
        // lines, which get no answer.
        EXPECT_EQ(reply.handlers_size() + reply.failednodes_size(), std::count(c.text.begin(), c.text.end(), '\n'));
    }
}

// Ten bytes a line give over fifty a node: 16 MiB of these would make a reply of about 90 MiB,
// past the client's 64 MiB. Shown here at a smaller limit, with the exact bound.
TEST(ShareLinkText, AReplyPastItsLimitIsRefusedWhole) {
    const std::string text = repeatedLines("socks://h", 100000);
    const std::size_t size = ShareLinkDecoder::decode(text).ByteSizeLong();
    EXPECT_GT(size, 5 * text.size());
    // The limit is inclusive: a reply of exactly this size passes, and one byte less throws.
    EXPECT_NO_THROW(ShareLinkDecoder::decode(text, size));
    EXPECT_THROW(ShareLinkDecoder::decode(text, size - 1), ReplyTooLarge);
    // A line of 0xFF and its newline takes two bytes, but its echo is a three-byte U+FFFD plus a
    // field tag and a length, so failures alone can outgrow the limit.
    EXPECT_THROW(ShareLinkDecoder::decode(repeatedLines("\xFF", 100000), 100000), ReplyTooLarge)
        << "failed lines count too";
}

} // namespace
} // namespace devcore::tests
