#include "ShareLinkCases.h"

#include "LinkError.h"
#include "ShareLinkDecoder.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>

#include <algorithm>
#include <cstdint>

namespace devcore::tests {

using sharelinks::LinkError;
using sharelinks::ShareLinkDecoder;

std::string nodeText(const google::protobuf::Message& message) {
    google::protobuf::TextFormat::Printer printer;
    printer.SetExpandAny(true);
    std::string text;
    printer.PrintToString(message, &text);
    return text;
}

std::string base64Of(const std::string& bytes, bool urlSafe) {
    const char* alphabet = urlSafe
        ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
        : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) {
            if (k <= n) out += alphabet[v >> (18 - 6 * k) & 63];
            else if (!urlSafe) out += '=';
        }
    }
    return out;
}

TEST_P(DecodesLink, GivesTheNode) {
    x::OutboundHandlerConfig expected;
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(GetParam().expected, &expected))
        << "the expected node is not text format";
    x::OutboundHandlerConfig decoded;
    try {
        decoded = ShareLinkDecoder::decodeLine(GetParam().line);
    } catch (const LinkError& error) {
        FAIL() << "refused: " << error.what();
    }
    EXPECT_EQ(nodeText(decoded), nodeText(expected));
    // The client parses the reply strictly: every text in it must survive the wire.
    x::OutboundHandlerConfig again;
    ASSERT_TRUE(again.ParseFromString(decoded.SerializeAsString()));
}

TEST_P(RefusesLink, FailsOnlyItsLineWithTheReason) {
    try {
        const x::OutboundHandlerConfig decoded = ShareLinkDecoder::decodeLine(GetParam().line);
        ADD_FAILURE() << "decoded as " << nodeText(decoded);
    } catch (const LinkError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(GetParam().reason));
    }
    const x::api::DecodeResponse reply = ShareLinkDecoder::decode(GetParam().line + "\n");
    EXPECT_EQ(reply.handlers_size(), 0);
    EXPECT_EQ(reply.failednodes_size(), 1);
}

} // namespace devcore::tests
