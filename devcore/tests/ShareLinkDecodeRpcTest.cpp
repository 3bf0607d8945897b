#include "CoreFixture.h"
#include "ShareLinkCases.h"
#include "ShareLinkDecoder.h"

#include <gmock/gmock.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

namespace devcore::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using grpc::StatusCode;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

struct DecodeOutcome {
    grpc::Status status;
    x::api::DecodeResponse reply;
    milliseconds took{0};
};

class ShareLinkDecodeRpcTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        startApiServer();
    }

    // A channel that takes replies up to 64 MiB, as the client's does.
    std::unique_ptr<x::api::Api::Stub> wideStub() const {
        grpc::SslCredentialsOptions options;
        options.pem_root_certs = m_apiCertificate.certificate();
        options.pem_cert_chain = m_apiCertificate.certificate();
        options.pem_private_key = m_apiCertificate.key();
        grpc::ChannelArguments arguments;
        arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
        arguments.SetMaxReceiveMessageSize(64 * 1024 * 1024);
        return x::api::Api::NewStub(grpc::CreateCustomChannel(
            "127.0.0.1:" + std::to_string(m_apiPort), grpc::SslCredentials(options), arguments));
    }

    DecodeOutcome decode(const std::string& text, milliseconds deadline = std::chrono::seconds(60)) {
        x::api::DecodeRequest request;
        request.set_data(text);
        DecodeOutcome outcome;
        const auto start = SteadyClock::now();
        outcome.status = m_stub->Decode(callContext(deadline).get(), request, &outcome.reply);
        outcome.took = std::chrono::duration_cast<milliseconds>(SteadyClock::now() - start);
        return outcome;
    }

    std::unique_ptr<x::api::Api::Stub> m_stub;
};

const std::string kRpcVless = std::string("vless://") + kLinkUuid +
                              "@v.example.com:443?type=ws&path=%2Fws&security=tls&sni=v.example.com#V%201";

TEST_F(ShareLinkDecodeRpcTest, DecodesEachLineAndListsTheFailedOnes) {
    m_stub = wideStub();
    const auto outcome = decode(kRpcVless + "\r\nss://rc4-md5:x@h.example:1\r\nhy2://pw@h.example:443,5000-6000#H\r\n");
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.error_message();
    ASSERT_EQ(outcome.reply.handlers_size(), 2);
    EXPECT_EQ(nodeText(outcome.reply.handlers(0)),
              nodeText(sharelinks::ShareLinkDecoder::decodeLine(kRpcVless)));
    EXPECT_EQ(outcome.reply.handlers(1).tag(), "H");
    EXPECT_EQ(outcome.reply.handlers(1).ports_size(), 2);
    EXPECT_THAT(outcome.reply.failednodes(), ElementsAre("ss://rc4-md5:x@h.example:1"));

    const auto empty = decode("");
    ASSERT_TRUE(empty.status.ok());
    EXPECT_EQ(empty.reply.ByteSizeLong(), 0u);
    EXPECT_EQ(m_core.journal().back()["request"], nlohmann::json::object()) << "an empty text is recorded empty";
}

// The client caps what it sends at 16 MiB and takes replies up to 64 MiB: a text of that size
// crosses both default limits of 4 MiB.
TEST_F(ShareLinkDecodeRpcTest, SixteenMibOfLinksFitOneCall) {
    m_stub = wideStub();
    std::string text;
    int links = 0;
    while (text.size() < (16u << 20) - 200) {
        const std::string n = std::to_string(++links);
        text += "vless://" + std::string(kLinkUuid) + "@node-" + n + ".example.com:443?type=ws&path=%2Fws&security=tls&sni=node-" +
                n + ".example.com#Node%20" + n + "\n";
    }
    // About a minute for the sanitizer build on a busy machine: the deadline only guards a hang.
    const auto outcome = decode(text, std::chrono::minutes(5));
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.error_message();
    ASSERT_EQ(outcome.reply.handlers_size(), links);
    EXPECT_EQ(outcome.reply.handlers(links - 1).tag(), "Node " + std::to_string(links));
    EXPECT_GT(outcome.reply.ByteSizeLong(), 4u << 20);
    EXPECT_EQ(outcome.reply.failednodes_size(), 0);
    const auto entry = m_core.journal().back();
    EXPECT_EQ(entry["request"]["data"], "<redacted>") << "the text stays out of the journal";
}

TEST_F(ShareLinkDecodeRpcTest, ScriptsFailDelayOrHoldTheCall) {
    m_stub = wideStub();
    ASSERT_EQ(m_core.configure({{"decode", {{"error", {{"code", "INVALID_ARGUMENT"}, {"message", "core rejects"}}}}}}), "");
    auto outcome = decode(kRpcVless);
    EXPECT_EQ(outcome.status.error_code(), StatusCode::INVALID_ARGUMENT);
    EXPECT_EQ(outcome.status.error_message(), "core rejects");

    ASSERT_EQ(m_core.configure({{"decode", {{"delayMs", 300}}}}), "");
    outcome = decode(kRpcVless);
    EXPECT_TRUE(outcome.status.ok());
    EXPECT_EQ(outcome.reply.handlers_size(), 1) << "a delay alone still decodes";
    EXPECT_GE(outcome.took, milliseconds(300));

    ASSERT_EQ(m_core.configure({{"decode", {{"delayMs", 200}, {"error", {{"code", 14}}}}}}), "");
    outcome = decode(kRpcVless);
    EXPECT_EQ(outcome.status.error_code(), StatusCode::UNAVAILABLE);
    EXPECT_EQ(outcome.status.error_message(), "scripted error of decode");
    EXPECT_GE(outcome.took, milliseconds(200));

    ASSERT_EQ(m_core.configure({{"decode", {{"never", true}}}}), "");
    outcome = decode(kRpcVless, milliseconds(300));
    EXPECT_EQ(outcome.status.error_code(), StatusCode::DEADLINE_EXCEEDED);
    EXPECT_LT(outcome.took, std::chrono::seconds(30)) << "the deadline ends a call that never answers";

    ASSERT_EQ(m_core.configure({{"decode", nullptr}}), "");
    EXPECT_EQ(decode(kRpcVless).reply.handlers_size(), 1) << "null removes the script";
}

TEST_F(ShareLinkDecodeRpcTest, BadScriptsAreRefusedByName) {
    struct Case {
        const char* json;
        const char* error;
    };
    for (const Case& c : {Case{R"({"decode": {"dealyMs": 5}})", "decode has no field \"dealyMs\""},
                          Case{R"({"decode": {"delayMs": -1}})", "delayMs of decode must not be negative"},
                          Case{R"({"decode": {"error": {"code": "NOPE"}}})", "gRPC error code"},
                          Case{R"({"decode": {"never": "yes"}})", "never of decode has the wrong type"},
                          Case{R"({"decode": true})", "decode must be an object"}}) {
        SCOPED_TRACE(c.json);
        EXPECT_THAT(m_core.configureText(c.json), HasSubstr(c.error));
    }
}

} // namespace
} // namespace devcore::tests
