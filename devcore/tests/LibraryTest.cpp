/*
 * Checks the shared library at its C boundary: which symbols it exports, how it behaves when
 * opened twice, what certificate it generates, who frees its results, and which control documents
 * it accepts. Many tests use the raw function pointers of CoreLibrary, because its wrappers free a
 * result before a test could count it or misuse it. The controls are tested as a table of JSON
 * texts with the error each should cause.
 */
#include "CoreFixture.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gmock/gmock.h>

#include <dlfcn.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <set>

namespace devcore::tests {
namespace {

using ::testing::HasSubstr;

// These deleters let unique_ptr release C objects with the function each library requires, also
// when an ASSERT leaves a test early.
struct FreeX509 { void operator()(X509* cert) const { X509_free(cert); } };
struct FreeKey { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct FreeBio { void operator()(BIO* bio) const { BIO_free(bio); } };
struct FreeNames { void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); } };
struct ClosePipe { void operator()(FILE* pipe) const { ::pclose(pipe); } };

// Null when the text is not a PEM certificate, which the caller has to check. The BIO refers to
// the caller's text and is gone before that text can be.
std::unique_ptr<X509, FreeX509> parseCertificate(const std::string& pem) {
    std::unique_ptr<BIO, FreeBio> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return std::unique_ptr<X509, FreeX509>(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

std::unique_ptr<EVP_PKEY, FreeKey> parseKey(const std::string& pem) {
    std::unique_ptr<BIO, FreeBio> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return std::unique_ptr<EVP_PKEY, FreeKey>(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

// Gives the alternative names as texts such as "DNS:localhost", in a set so that their order in
// the certificate does not matter. Names of other kinds, and addresses that are not four bytes
// long, are left out.
std::set<std::string> subjectNames(X509* cert) {
    std::unique_ptr<GENERAL_NAMES, FreeNames> names(static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    std::set<std::string> result;
    // The names pointer is null when the certificate lacks the extension; the loop then does not
    // run and the set stays empty.
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type == GEN_DNS) {
            result.insert("DNS:" + std::string(reinterpret_cast<const char*>(
                                       ASN1_STRING_get0_data(name->d.dNSName))));
        } else if (name->type == GEN_IPADD && ASN1_STRING_length(name->d.iPAddress) == 4) {
            const unsigned char* ip = ASN1_STRING_get0_data(name->d.iPAddress);
            result.insert("IP:" + std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." +
                          std::to_string(ip[2]) + "." + std::to_string(ip[3]));
        }
    }
    return result;
}

using LibraryTest = CoreFixture;

// Compares whole sets, so an export that was added by accident fails the test just like a missing
// one. A new export has to be entered in the list here and not only in the library.
TEST_F(LibraryTest, ExportsExactlyTheCoreAndTestFunctions) {
    // Lists the dynamic symbols that the library defines itself. The path is joined to the command
    // as a string literal, so the macro must expand to one.
    std::unique_ptr<FILE, ClosePipe> nm(
        ::popen("nm -D --defined-only --format=posix " DEVCORE_LIBRARY_PATH, "r"));
    ASSERT_TRUE(nm);
    std::set<std::string> symbols;
    char line[1024];
    while (std::fgets(line, sizeof line, nm.get()) != nullptr) {
        std::string text(line);
        // The posix format puts the name first, followed by a space, the type and the address, so
        // the part before the first space is the symbol.
        symbols.insert(text.substr(0, text.find(' ')));
    }
    const std::set<std::string> expected = {
        "FreeBytes", "FreeString", "GenerateTls", "Start", "StartApiServer", "Stop", "StopApiServer",
        "XDevcoreConfigure", "XDevcoreGenerateUserLog", "XDevcoreGeoChanges", "XDevcoreGeoDigest", "XDevcoreJournal",
        "XDevcoreOutstandingAllocations",
        "XDevcorePushCommunicate", "XDevcorePushUserLog", "XDevcoreReset", "XDevcoreState",
        "XDevcoreTriggerExit"};
    EXPECT_EQ(symbols, expected);
}

TEST_F(LibraryTest, OpeningTheSamePathAgainGivesTheSameModule) {
    // The loader counts references: opening a library that is already loaded returns the same
    // handle and does not load a second copy with state of its own.
    void* again = ::dlopen(DEVCORE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(again, nullptr) << ::dlerror();
    EXPECT_EQ(again, m_core.handle());
    EXPECT_EQ(::dlsym(again, "Start"), reinterpret_cast<void*>(m_core.startFn));
    ::dlclose(again);  // only drops the extra reference
}

TEST_F(LibraryTest, GenerateTlsMakesAFreshP256CertificateForLoopback) {
    const auto first = m_core.generateTls();
    const auto second = m_core.generateTls();
    EXPECT_NE(first.certificate(), second.certificate());
    EXPECT_NE(first.key(), second.key());

    const auto cert = parseCertificate(first.certificate());
    const auto key = parseKey(first.key());
    // Stops here when either text did not parse, since the OpenSSL calls below need both objects.
    ASSERT_TRUE(cert && key) << "certificate and key are PEM";
    // Confirms that the private key belongs to the public key in the certificate.
    EXPECT_EQ(X509_check_private_key(cert.get(), key.get()), 1);
    char group[64] = {};
    size_t groupLength = 0;
    ASSERT_EQ(EVP_PKEY_get_group_name(key.get(), group, sizeof group, &groupLength), 1);
    // OpenSSL's name for the P-256 curve.
    EXPECT_STREQ(group, "prime256v1");
    EXPECT_EQ(subjectNames(cert.get()), (std::set<std::string>{"IP:127.0.0.1", "DNS:localhost"}));

    // 9 * 366 is 3294 days, a little over nine years. This lower bound leaves room below ten
    // years, so the exact length and leap days do not matter.
    std::time_t inNineYears = std::time(nullptr) + 9L * 366 * 24 * 3600;
    // X509_cmp_time gives a positive number when the certificate's time is the later one and 0 on
    // an error, so an unreadable date fails as well.
    EXPECT_GT(X509_cmp_time(X509_get0_notAfter(cert.get()), &inNineYears), 0)
        << "valid for about ten years";
    EXPECT_EQ(m_core.state()["certificates"], 2);
}

// Uses the raw functions, because the wrappers free at once. The count goes from 2 for one
// GenerateTls to 3 with the text of Stop, to 1 after both texts are freed, and to 0 after the
// buffer. An empty text is an allocation too and has to be freed like any other.
TEST_F(LibraryTest, EveryResultIsCountedUntilItIsFreed) {
    const GenerateTlsResult result = m_core.generateTlsFn();
    EXPECT_EQ(m_core.outstanding(), 2) << "the buffer and the empty error text";
    char* stopped = m_core.stopFn();
    EXPECT_EQ(m_core.outstanding(), 3);
    m_core.freeStringFn(stopped);
    m_core.freeStringFn(result.error);
    EXPECT_EQ(m_core.outstanding(), 1);
    m_core.freeBytesFn(result.data);
    EXPECT_EQ(m_core.outstanding(), 0);
}

// On failure the error text is the only thing to free: data is null and length is 0. The count of
// 1 uses up the failure, so the next call succeeds.
TEST_F(LibraryTest, AnInjectedGenerateTlsFailureReturnsNoBuffer) {
    ASSERT_EQ(m_core.configure({{"failures", {{"GenerateTls", {{"message", "no entropy"}, {"count", 1}}}}}}),
              "");
    const GenerateTlsResult failed = m_core.generateTlsFn();
    EXPECT_EQ(failed.data, nullptr);
    EXPECT_EQ(failed.length, 0);
    EXPECT_EQ(m_core.take(failed.error), "no entropy");
    EXPECT_FALSE(m_core.generateTls().certificate().empty()) << "the failure was for one call";
}

TEST_F(LibraryTest, FreeingATextTwiceAbortsTheProcess) {
    // In this style the child process runs the test binary afresh up to the death statement. The
    // default style only forks, which is unreliable once the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so the abort and the text it allocates do not touch this
    // process.
    EXPECT_DEATH(
        {
            char* text = m_core.stopFn();
            m_core.freeStringFn(text);
            m_core.freeStringFn(text);
        },
        "FreeString of a pointer that it does not own");
}

// A text and a buffer are owned separately: the pointer is a live allocation of the library, yet
// FreeBytes must refuse it because it was handed out as a text.
TEST_F(LibraryTest, FreeingATextWithFreeBytesAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(m_core.freeBytesFn(m_core.stopFn()), "FreeBytes of a pointer that it does not own");
}

// One control document and the answer expected for it.
struct ConfigureCase {
    const char* name;
    const char* json;
    const char* errorPart;  // empty: accepted
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ConfigureCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigureTest : public CoreFixture, public ::testing::WithParamInterface<ConfigureCase> {};

// An accepted document must give exactly the empty text. For a refused one a part is enough, so
// the wording around it may change.
TEST_P(ConfigureTest, AcceptsKnownControlsAndNamesTheFirstBadOne) {
    // Goes through configureText() because some cases are not valid JSON, which configure() could
    // not express.
    const std::string error = m_core.configureText(GetParam().json);
    if (std::string(GetParam().errorPart).empty()) {
        EXPECT_EQ(error, "");
    } else {
        EXPECT_THAT(error, HasSubstr(GetParam().errorPart));
    }
}

// The first two cases must be accepted and together show the shapes the scripts may take, such as
// a plain number, an object or null for speedTest. Each of the others has a single mistake, so the
// part of the error it expects can only be about that one. The names become part of the test names
// and so have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigureTest,
    ::testing::Values(
        ConfigureCase{"all_keys",
                      R"({"failures": {"Download": {"code": "NOT_FOUND", "message": "m", "count": 2}},
                          "delaysMs": {"Start": 10}, "hasGlobalV6": true, "geoip": {"1.1.1.1": "au"},
                          "downloads": {"http://x/": "body"}, "handlerUsable": {"7": {"ping": 5}},
                          "speedTest": {"7": 10}, "strictReferences": true, "checkWintun": false,
                          "exitDuringStop": "ended"})",
                      ""},
        ConfigureCase{"node_test_scripts",
                      R"({"handlerUsable": {"7": {"ping": 5, "ip": "1.2.3.4", "delayMs": 10, "never": false,
                                                  "error": {"code": "UNAVAILABLE", "message": "m"}},
                                            "127.0.0.1:1": null},
                          "handlerUsableProbe": {"mode": "firstByte", "timeoutMs": 100},
                          "speedTest": {"7": {"down": 1, "tag": "x", "delayMs": 5, "omit": false,
                                              "error": {"code": 13}}, "8": 2, "9": null},
                          "geoipMaxCountries": 3})",
                      ""},
        ConfigureCase{"script_field_misspelt", R"({"handlerUsable": {"7": {"dealyMs": 5}}})",
                      "handlerUsable 7 has no field \"dealyMs\""},
        ConfigureCase{"script_delay_negative", R"({"speedTest": {"7": {"delayMs": -1}}})",
                      "delayMs of speedTest 7 must not be negative"},
        ConfigureCase{"script_error_code", R"({"speedTest": {"7": {"error": {"code": "NOPE"}}}})",
                      "gRPC error code"},
        ConfigureCase{"speed_not_a_number", R"({"speedTest": {"7": "fast"}})",
                      "speedTest 7 must be a number or an object"},
        ConfigureCase{"probe_mode_unknown", R"({"handlerUsableProbe": {"mode": "tls"}})",
                      "mode of handlerUsableProbe must be \"connect\" or \"firstByte\""},
        ConfigureCase{"geoip_limit_negative", R"({"geoipMaxCountries": -1})",
                      "geoipMaxCountries must not be negative"},
        ConfigureCase{"not_json", "{", "not JSON"},
        ConfigureCase{"not_object", "[1]", "must be an object"},
        ConfigureCase{"unknown_key", R"({"hasGlobalV7": true})", "unknown key \"hasGlobalV7\""},
        ConfigureCase{"unknown_rpc", R"({"failures": {"Strat": {}}})", "unknown export or RPC \"Strat\""},
        ConfigureCase{"bad_code", R"({"failures": {"Stop": {"code": 99}}})", "gRPC error code"},
        ConfigureCase{"wrong_type", R"({"hasGlobalV6": "yes"})", "hasGlobalV6 has the wrong type"},
        ConfigureCase{"exit_text_not_text", R"({"exitDuringStop": true})", "exitDuringStop has the wrong type"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace devcore::tests
