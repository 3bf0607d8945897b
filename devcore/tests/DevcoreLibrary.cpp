/*
 * Loads the core's shared library at run time and turns its C exports into calls on C++ strings,
 * protobuf messages and JSON. The constructor looks up the core's own exports, while those with
 * the XDevcore prefix are looked up on the first use of their wrapper. Returned texts go through
 * take(), which gives them back to the library that allocated them. A library or export that
 * cannot be found throws, whereas an error of the core comes back as its text, with an empty text
 * for success.
 */
#include "DevcoreLibrary.h"

#include "x/api/api.pb.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <stdexcept>

namespace devcore::tests {

// Built by the first call; other threads that call meanwhile wait for it. If the constructor
// throws, the next call tries again.
CoreLibrary& CoreLibrary::get() {
    static CoreLibrary library;  // never closed: the client never unloads the core either
    return library;
}

CoreLibrary::CoreLibrary() {
    // RTLD_NOW resolves the library's own references here, so an unresolved function fails the
    // load and not a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    m_handle = ::dlopen(DEVCORE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) throw std::runtime_error(::dlerror());
    // decltype only takes the type from the declaration and makes no reference to the function, so
    // the test program need not link against the library.
    generateTlsFn = symbol<decltype(&::GenerateTls)>("GenerateTls");
    startApiServerFn = symbol<decltype(&::StartApiServer)>("StartApiServer");
    stopApiServerFn = symbol<decltype(&::StopApiServer)>("StopApiServer");
    startFn = symbol<decltype(&::Start)>("Start");
    stopFn = symbol<decltype(&::Stop)>("Stop");
    freeStringFn = symbol<decltype(&::FreeString)>("FreeString");
    freeBytesFn = symbol<decltype(&::FreeBytes)>("FreeBytes");
}

// Never returns null: a missing export throws with its name. The cast is unchecked, so Function
// must be the true signature of the export.
template <typename Function>
Function CoreLibrary::symbol(const char* name) const {
    void* found = ::dlsym(m_handle, name);
    if (found == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    return reinterpret_cast<Function>(found);
}

// Takes over the text, which must come from the library and may not be used afterwards. A null is
// recorded as a test failure and answered with "<null>", so a caller's comparison with an empty
// text fails as well.
std::string CoreLibrary::take(char* text) {
    if (text == nullptr) {
        ADD_FAILURE() << "the library returned a NULL text";
        return "<null>";
    }
    std::string copy(text);
    freeStringFn(text);
    return copy;
}

// The checks are EXPECT and not ASSERT, so the function runs on to free the buffer when one fails.
// The caller then gets whatever was parsed, possibly an empty certificate.
x::tls::Certificate CoreLibrary::generateTls() {
    const GenerateTlsResult result = generateTlsFn();
    const std::string error = take(result.error);
    x::tls::Certificate certificate;
    EXPECT_EQ(error, "");
    EXPECT_GT(result.length, 0);
    EXPECT_TRUE(certificate.ParseFromArray(result.data, result.length));
    freeBytesFn(result.data);
    return certificate;
}

std::string CoreLibrary::startApiServer(std::uint16_t port, const std::string& clientCertificate,
                                        const std::string& dbPath) {
    x::api::ApiServerConfig config;
    config.set_listenaddr("127.0.0.1:" + std::to_string(port));
    config.set_tunname("xtun");
    config.set_loglevel(3);
    config.set_bindtodefaultnic(true);
    config.set_clientcert(clientCertificate);
    config.set_dbpath(dbPath);
    return startApiServerRaw(config.SerializeAsString());
}

// Takes bytes as they are, so that tests can send some that do not parse.
std::string CoreLibrary::startApiServerRaw(const std::string& bytes) {
    std::string copy = bytes;  // the library must not keep the pointer
    return take(startApiServerFn(copy.data(), static_cast<int32_t>(copy.size())));
}

// The serialized bytes are gone when this returns, but onExit may be called long after, from
// another thread.
std::string CoreLibrary::start(const google::protobuf::MessageLite& config, OnExitFn onExit) {
    std::string bytes = config.SerializeAsString();
    return take(startFn(bytes.data(), static_cast<int32_t>(bytes.size()), onExit));
}

std::string CoreLibrary::stopApiServer() {
    return take(stopApiServerFn());
}

std::string CoreLibrary::stop() {
    return take(stopFn());
}

std::string CoreLibrary::configure(const nlohmann::json& controls) {
    return configureText(controls.dump());
}

std::string CoreLibrary::configureText(const std::string& json) {
    // Looked up once, on the first call. A lookup that throws leaves the static unset, so the next
    // call tries again; the wrappers below work the same way.
    static const auto fn = symbol<decltype(&::XDevcoreConfigure)>("XDevcoreConfigure");
    return take(fn(json.c_str()));
}

std::string CoreLibrary::triggerExit(const std::string& text) {
    static const auto fn = symbol<decltype(&::XDevcoreTriggerExit)>("XDevcoreTriggerExit");
    return take(fn(text.c_str()));
}

std::string CoreLibrary::pushCommunicate(const google::protobuf::MessageLite& message) {
    static const auto fn = symbol<decltype(&::XDevcorePushCommunicate)>("XDevcorePushCommunicate");
    const std::string bytes = message.SerializeAsString();
    return take(fn(bytes.data(), static_cast<int32_t>(bytes.size())));
}

std::string CoreLibrary::pushUserLog(const google::protobuf::MessageLite& message) {
    static const auto fn = symbol<decltype(&::XDevcorePushUserLog)>("XDevcorePushUserLog");
    const std::string bytes = message.SerializeAsString();
    return take(fn(bytes.data(), static_cast<int32_t>(bytes.size())));
}

std::string CoreLibrary::generateUserLog(const nlohmann::json& plan) {
    static const auto fn = symbol<decltype(&::XDevcoreGenerateUserLog)>("XDevcoreGenerateUserLog");
    // The dumped string is a temporary that lives until the end of the full expression, so the
    // pointer stays valid during the call.
    return take(fn(plan.dump().c_str()));
}

// Throws a parse error when the text is not JSON, which includes the "<null>" that take() answers
// for a null.
nlohmann::json CoreLibrary::journal() {
    static const auto fn = symbol<decltype(&::XDevcoreJournal)>("XDevcoreJournal");
    return nlohmann::json::parse(take(fn()));
}

nlohmann::json CoreLibrary::state() {
    static const auto fn = symbol<decltype(&::XDevcoreState)>("XDevcoreState");
    return nlohmann::json::parse(take(fn()));
}

std::string CoreLibrary::geoDigest() {
    static const auto fn = symbol<decltype(&::XDevcoreGeoDigest)>("XDevcoreGeoDigest");
    return take(fn());
}

std::int64_t CoreLibrary::geoChanges() {
    static const auto fn = symbol<decltype(&::XDevcoreGeoChanges)>("XDevcoreGeoChanges");
    return fn();
}

// Returns a number and not a text, so reading the count leaves nothing for the caller to free.
std::int64_t CoreLibrary::outstanding() {
    static const auto fn =
        symbol<decltype(&::XDevcoreOutstandingAllocations)>("XDevcoreOutstandingAllocations");
    return fn();
}

void CoreLibrary::reset() {
    static const auto fn = symbol<decltype(&::XDevcoreReset)>("XDevcoreReset");
    fn();
}

} // namespace devcore::tests
