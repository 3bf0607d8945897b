#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::testing {

// The throwaway OpenSSH servers that scripts/with-test-sshd starts for a test run, read from
// the environment it exports. Tests that need them skip with absentReason() when run alone, or
// when scripts/with-test-sshd could not start them (it says why in OMBRIX_TEST_SSH_ABSENT).
struct TestSshServer {
    static std::optional<TestSshServer> fromEnvironment();
    static std::string absentReason();

    // One call of a recording shim (sudo, shutdown, reboot, systemctl) on the server.
    struct ShimCall {
        std::string program;
        std::vector<std::string> arguments;
        std::string input;
    };
    // The finished shim calls, oldest first.
    std::vector<ShimCall> shimCalls() const;
    void clearShimCalls() const;

    std::uint16_t port = 0;
    std::uint16_t swappedPort = 0;  // same user and keys, other host keys
    // Same users; after the login, user's SFTP fails and commands print nonsense, while
    // otherHomeUser's SFTP never answers.
    std::uint16_t misbehavingPort = 0;
    std::string user;
    std::string password;
    // A second user with the same password whose home is not under /home, and that home.
    std::string otherHomeUser;
    std::string otherHome;
    std::string ed25519Key;     // private key text, no passphrase
    std::string rsaKey;         // private key text, protected by rsaPassphrase
    std::string rsaPassphrase;
    std::string hostKey;        // blob of the server's Ed25519 host key
    std::string hostRsaKey;     // blob of its RSA host key
    std::string swappedHostKey; // blob of the second server's Ed25519 host key
    std::string hostFingerprint;        // of hostKey, as ssh-keygen -l prints it
    std::string swappedHostFingerprint; // of swappedHostKey
    std::string recordsDir;
};

} // namespace engine::testing
