#include "ApiClient.h"
#include "ChannelFactory.h"
#include "FakeCore.h"
#include "RpcFixture.h"
#include "TestCertificate.h"

#include <QCoroTask>

#include <gtest/gtest.h>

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

TEST(ChannelSecurity, ServerWithoutTheGeneratedCertificateIsRefused) {
    // This server would accept the client, but it is not the one the client generated the
    // pair for: the client trusts no other certificate.
    const CertificatePair client = makeTestCertificate();
    FakeCore impostor(makeTestCertificate(), client.certificatePem);
    ApiClient api(createCoreChannel(client, impostor.port()));

    EXPECT_EQ(failureCode(api), static_cast<int>(grpc::StatusCode::UNAVAILABLE));
    EXPECT_TRUE(impostor.calls().empty());
}

} // namespace
} // namespace core_api::testing
