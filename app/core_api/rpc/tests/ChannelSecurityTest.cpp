#include "ApiClient.h"
#include "ChannelFactory.h"
#include "FakeCore.h"
#include "RpcFixture.h"
#include "StrangerCertificates.h"
#include "TestCertificate.h"

#include <QCoroTask>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

#include <gtest/gtest.h>

#include <string>

namespace core_api::testing {
namespace {

std::optional<int> failureCode(ApiClient& api) {
    const auto error = errorOf(api.defaultNICHasGlobalV6({}));
    return error ? error->code() : std::nullopt;
}

TEST(ChannelSecurity, TheGeneratedPairIsAccepted) {
    const CertificatePair pair = makeTestCertificate();
    FakeCore core(pair, pair.certificatePem);
    ApiClient api(createCoreChannel(pair, core.port()));

    EXPECT_EQ(failureCode(api), std::nullopt);
    EXPECT_EQ(core.calls().size(), 1u);
}

TEST(ChannelSecurity, ClientWithAnotherCertificateIsRefused) {
    const CertificatePair pair = makeTestCertificate();
    FakeCore core(pair, pair.certificatePem);
    ApiClient stranger(createCoreChannel(makeTestCertificate(), core.port()));

    EXPECT_EQ(failureCode(stranger), static_cast<int>(grpc::StatusCode::UNAVAILABLE));
    EXPECT_TRUE(core.calls().empty());
}

// A channel to the server that trusts the server's own certificate and shows the client's, or
// one without TLS to a server that has none.
std::shared_ptr<grpc::Channel> channelTrusting(const CertificatePair& server, const CertificatePair& client,
                                               quint16 port) {
    std::shared_ptr<grpc::ChannelCredentials> credentials = grpc::InsecureChannelCredentials();
    if (!server.certificatePem.empty()) {
        grpc::SslCredentialsOptions tls;
        tls.pem_root_certs = server.certificatePem;
        tls.pem_cert_chain = client.certificatePem;
        tls.pem_private_key = client.privateKeyPem;
        credentials = grpc::SslCredentials(tls);
    }
    return grpc::CreateChannel("127.0.0.1:" + std::to_string(port), credentials);
}

class ForeignServer : public ::testing::TestWithParam<StrangerCertificate> {};

// The server would serve the client, but it is not the one the client generated the pair for:
// the client trusts no other certificate, and no server without one.
TEST_P(ForeignServer, IsRefusedByTheProductsChannel) {
    const CertificatePair client = makeTestCertificate();
    const CertificatePair stranger = GetParam().make(client);
    FakeCore impostor(stranger, client.certificatePem);
    ApiClient trusting(channelTrusting(stranger, client, impostor.port()));
    ASSERT_EQ(failureCode(trusting), std::nullopt) << "a client that trusts this server is served";

    ApiClient api(createCoreChannel(client, impostor.port()));
    EXPECT_EQ(failureCode(api), static_cast<int>(grpc::StatusCode::UNAVAILABLE));
    EXPECT_EQ(impostor.calls().size(), 1u) << "only the trusting client's call arrived";
}

INSTANTIATE_TEST_SUITE_P(All, ForeignServer, ::testing::ValuesIn(strangerCertificates()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace core_api::testing
