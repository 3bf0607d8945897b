#pragma once

#include "TestExports.h"

#include "x/tls/tls.pb.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace google::protobuf {
class MessageLite;
}

namespace devcore::tests {

// The development core as the client sees it: loaded with dlopen from its path, every export
// found with dlsym, every returned text copied and freed at once.
class CoreLibrary {
public:
    static CoreLibrary& get();  // loaded once per process, as the client does

    void* handle() const { return m_handle; }

    // The generated certificate; fails the test when GenerateTls reports an error.
    x::tls::Certificate generateTls();
    std::string startApiServer(std::uint16_t port, const std::string& clientCertificate,
                               const std::string& dbPath = {});
    std::string startApiServerRaw(const std::string& bytes);
    std::string stopApiServer();
    std::string start(const google::protobuf::MessageLite& config, OnExitFn onExit = nullptr);
    std::string stop();

    std::string configure(const nlohmann::json& controls);
    std::string configureText(const std::string& json);
    std::string triggerExit(const std::string& text);
    std::string pushCommunicate(const google::protobuf::MessageLite& message);
    std::string pushUserLog(const google::protobuf::MessageLite& message);
    std::string generateUserLog(const nlohmann::json& plan);
    nlohmann::json journal();
    nlohmann::json state();
    std::string geoDigest();
    std::int64_t geoChanges();
    std::int64_t outstanding();
    void reset();

    // Copies a returned text and gives it back.
    std::string take(char* text);

    decltype(&::GenerateTls) generateTlsFn;
    decltype(&::StartApiServer) startApiServerFn;
    decltype(&::StopApiServer) stopApiServerFn;
    decltype(&::Start) startFn;
    decltype(&::Stop) stopFn;
    decltype(&::FreeString) freeStringFn;
    decltype(&::FreeBytes) freeBytesFn;

private:
    CoreLibrary();
    template <typename Function>
    Function symbol(const char* name) const;

    void* m_handle = nullptr;
};

} // namespace devcore::tests
