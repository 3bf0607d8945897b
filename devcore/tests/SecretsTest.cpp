#include "CoreFixture.h"

#include "x/proxy/proxy.pb.h"

#include <gmock/gmock.h>

namespace devcore::tests {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

x::OutboundHandlerConfig trojanNode(const std::string& tag, const std::string& password) {
    x::OutboundHandlerConfig node;
    node.set_tag(tag);
    node.set_address("127.0.0.1");
    node.set_port(1);
    x::proxy::TrojanClientConfig trojan;
    trojan.set_password(password);
    node.mutable_protocol()->PackFrom(trojan);
    return node;
}

using SecretsTest = CoreFixture;

// Everything a call carries that is secret must stay out of what tests can read.
TEST_F(SecretsTest, JournalAndStateHoldNoKeysCredentialsOrUploadSecrets) {
    startApiServer();
    m_coreCertificate = m_core.generateTls();
    const auto ports = freePorts(3);
    m_ports = CorePorts{ports[0], ports[1], ports[2]};
    auto config = sysProxyConfig(m_coreCertificate.certificate(), ports[0], ports[1], ports[2]);
    auto* node = config.mutable_outbound()->add_outboundhandlers();
    *node = trojanNode("12", "node-password-1");
    auto* certificate = node->mutable_transport()->mutable_tls()->add_certificates();
    certificate->set_certificate("public part");
    certificate->set_key("tls-private-key-2");
    node->mutable_transport()->mutable_kcp()->set_seed("kcp-seed-3");
    ASSERT_EQ(m_core.start(config), "");

    ASSERT_EQ(m_core.configure({{"uploadLogKey", "upload-key-14"}}), "");
    auto api = apiStub();
    x::api::UploadLogRequest upload;
    upload.set_body("upload-body-4");
    upload.set_secret("upload-signature-5");
    upload.set_url("https://logs.example.invalid/");
    x::api::UploadLogResponse uploaded;
    EXPECT_EQ(api->UploadLog(callContext().get(), upload, &uploaded).error_code(), grpc::StatusCode::UNAUTHENTICATED);
    x::api::DecodeRequest decode;
    decode.set_data("trojan://share-link-password-6@host:443");
    x::api::DecodeResponse decoded;
    api->Decode(callContext().get(), decode, &decoded);
    x::api::ServerActionRequest action;
    action.mutable_sshconfig()->set_sudopassword("sudo-password-7");
    action.mutable_sshconfig()->set_sshkey("ssh-private-key-8");
    action.mutable_sshconfig()->set_sshkeypassphrase("passphrase-9");
    x::api::ServerActionResponse acted;
    api->ServerAction(callContext().get(), action, &acted);
    x::api::DeployRequest deploy;
    deploy.set_xrayconfig("xray-config-10");
    deploy.set_hysteriaconfig("hysteria-config-11");
    (*deploy.mutable_files())["/etc/ssl/key.pem"] = "deployed-key-12";
    x::api::DeployResponse deployed;
    api->Deploy(callContext().get(), deploy, &deployed);
    x::api::HandlerUsableRequest usable;
    *usable.mutable_handler()->mutable_outbound() = trojanNode("13", "node-password-13");
    x::api::HandlerUsableResponse usableReply;
    ASSERT_TRUE(api->HandlerUsable(callContext().get(), usable, &usableReply).ok());

    const std::string journal = m_core.journal().dump();
    const std::string state = m_core.state().dump();
    for (const std::string& secret :
         {std::string("node-password-1"), std::string("tls-private-key-2"),
          std::string("kcp-seed-3"), std::string("upload-body-4"), std::string("upload-signature-5"),
          std::string("share-link-password-6"), std::string("sudo-password-7"),
          std::string("ssh-private-key-8"), std::string("passphrase-9"),
          std::string("xray-config-10"), std::string("hysteria-config-11"),
          std::string("deployed-key-12"), std::string("node-password-13"), std::string("upload-key-14"),
          std::string("PRIVATE KEY"), m_apiCertificate.key(), m_coreCertificate.key()}) {
        SCOPED_TRACE(secret);
        EXPECT_THAT(journal, Not(HasSubstr(secret)));
        EXPECT_THAT(state, Not(HasSubstr(secret)));
    }
    // Redacted, not dropped: the calls and their harmless parts are still there.
    EXPECT_THAT(journal, HasSubstr("type.googleapis.com/x.proxy.TrojanClientConfig"));
    EXPECT_THAT(journal, HasSubstr("https://logs.example.invalid/"));
    EXPECT_THAT(state, HasSubstr("\"tag\":\"12\""));
}

} // namespace
} // namespace devcore::tests
