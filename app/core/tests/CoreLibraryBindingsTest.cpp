#include "CoreLibraryBindings.h"

#include "AppError.h"
#include "FakeCoreLibrary.h"
#include "NativeText.h"

#include "x/tls/tls.pb.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace core {
namespace {

using engine::testing::errorTextOf;

using testing::FakeCore;
using testing::FakeCoreLibrary;
using testing::TlsReply;

class CoreLibraryBindingsTest : public ::testing::Test {
protected:
    void SetUp() override { FakeCore::reset(); }
    // Whatever happened, every text and buffer went back exactly once.
    void TearDown() override {
        EXPECT_EQ(FakeCore::outstandingAllocations(), 0);
        EXPECT_EQ(FakeCore::badFrees(), 0);
    }

    CoreLibraryBindings m_bindings{std::make_shared<FakeCoreLibrary>()};
};

TEST_F(CoreLibraryBindingsTest, GenerateTlsGivesBackEverythingOnEveryPath) {
    struct Case {
        const char* name;
        TlsReply reply;
        const char* error;  // empty: a certificate
    };
    const Case cases[] = {
        {"certificate", TlsReply::Certificate, ""},
        {"error text", TlsReply::ErrorText, "no entropy"},
        {"null error text", TlsReply::NullError, kNoStatusText},
        {"negative length", TlsReply::NegativeLength, "core library returned a negative certificate length"},
        {"unreadable bytes", TlsReply::Garbage, "core library returned an unreadable certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCore::script([&](auto& s) { s.tls = c.reply; });
        x::tls::Certificate certificate;
        EXPECT_EQ(errorTextOf([&] { certificate = m_bindings.generateTls(); }), QString::fromLatin1(c.error));
        if (!*c.error) {
            EXPECT_EQ(certificate.certificate(), "CERT");
            EXPECT_EQ(certificate.key(), "KEY");
        }
        EXPECT_EQ(FakeCore::outstandingAllocations(), 0);
    }
}

TEST_F(CoreLibraryBindingsTest, StartApiServerReportsTheLibraryText) {
    EXPECT_EQ(errorTextOf([&] { m_bindings.startApiServer("config"); }), QString());
    FakeCore::script([](auto& s) { s.startApiServerFailures = 1; });
    EXPECT_EQ(errorTextOf([&] { m_bindings.startApiServer("config"); }), QStringLiteral("listen: address in use"));
}

TEST_F(CoreLibraryBindingsTest, MissingExportFailsOnlyTheCallThatNeedsIt) {
    FakeCore::script([](auto& s) { s.missingExports = {kFreeBytesExport}; });
    EXPECT_EQ(errorTextOf([&] { m_bindings.generateTls(); }),
              QStringLiteral("/fake/libx.so: undefined symbol: FreeBytes"));
    // Nothing was asked of the library that could not be given back.
    EXPECT_EQ(FakeCore::calls(kGenerateTlsExport), 0);
    EXPECT_EQ(errorTextOf([&] { m_bindings.startApiServer("config"); }), QString());
}

} // namespace
} // namespace core
