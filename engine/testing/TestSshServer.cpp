#include "TestSshServer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace engine::testing {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) throw std::runtime_error(name);
    return value;
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::optional<TestSshServer> TestSshServer::fromEnvironment() {
    if (!std::getenv("OMBRIX_TEST_SSH_PORT")) return std::nullopt;
    TestSshServer server;
    server.port = static_cast<std::uint16_t>(std::stoi(variable("OMBRIX_TEST_SSH_PORT")));
    server.swappedPort = static_cast<std::uint16_t>(std::stoi(variable("OMBRIX_TEST_SSH_SWAPPED_PORT")));
    server.misbehavingPort = static_cast<std::uint16_t>(std::stoi(variable("OMBRIX_TEST_SSH_MISBEHAVING_PORT")));
    server.user = variable("OMBRIX_TEST_SSH_USER");
    server.password = variable("OMBRIX_TEST_SSH_PASSWORD");
    server.otherHomeUser = variable("OMBRIX_TEST_SSH_OTHER_HOME_USER");
    server.otherHome = variable("OMBRIX_TEST_SSH_OTHER_HOME");
    server.ed25519Key = contentOf(variable("OMBRIX_TEST_SSH_ED25519_KEY"));
    server.rsaKey = contentOf(variable("OMBRIX_TEST_SSH_RSA_KEY"));
    server.rsaPassphrase = variable("OMBRIX_TEST_SSH_RSA_PASSPHRASE");
    server.hostKey = contentOf(variable("OMBRIX_TEST_SSH_HOST_KEY"));
    server.hostRsaKey = contentOf(variable("OMBRIX_TEST_SSH_HOST_RSA_KEY"));
    server.swappedHostKey = contentOf(variable("OMBRIX_TEST_SSH_SWAPPED_HOST_KEY"));
    server.hostFingerprint = variable("OMBRIX_TEST_SSH_HOST_FINGERPRINT");
    server.swappedHostFingerprint = variable("OMBRIX_TEST_SSH_SWAPPED_FINGERPRINT");
    server.recordsDir = variable("OMBRIX_TEST_SSH_RECORDS");
    return server;
}

std::string TestSshServer::absentReason() {
    if (const char* why = std::getenv("OMBRIX_TEST_SSH_ABSENT"); why && *why)
        return std::string("no test OpenSSH server: scripts/with-test-sshd could not start one: ") + why;
    return "no test OpenSSH server: run under scripts/with-test-sshd (scripts/test does)";
}

std::vector<TestSshServer::ShimCall> TestSshServer::shimCalls() const {
    // A shim marks its call finished with "<record>.done" once arguments and input are written.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> done;
    for (const auto& entry : std::filesystem::directory_iterator(recordsDir)) {
        if (entry.path().extension() == ".done")
            done.emplace_back(entry.last_write_time(), entry.path());
    }
    std::sort(done.begin(), done.end());
    std::vector<ShimCall> calls;
    for (const auto& [time, path] : done) {
        std::filesystem::path record = path;
        record.replace_extension();
        ShimCall call;
        call.program = record.stem().string();
        std::istringstream arguments(contentOf(record.string() + ".args"));
        for (std::string line; std::getline(arguments, line);) call.arguments.push_back(line);
        call.input = contentOf(record.string() + ".stdin");
        calls.push_back(std::move(call));
    }
    return calls;
}

void TestSshServer::clearShimCalls() const {
    for (const auto& entry : std::filesystem::directory_iterator(recordsDir))
        std::filesystem::remove(entry.path());
}

} // namespace engine::testing
