#pragma once

#include "x/api/api.pb.h"

#include <chrono>
#include <memory>
#include <string>

struct ssh_session_struct;

namespace devcore {

// One SSH connection to a user's server. With a pinned host key it offers only that key's
// algorithm and refuses any other key before a credential leaves; then it logs in with the
// private key or, without one, the password. Throws SshError.
class SshSession {
public:
    enum class HostKey { pinned, unchecked };
    // unchecked only reads the server's key, for trust on first use; login() is refused then.
    SshSession(const x::api::ServerSshConfig& config, HostKey check);
    ~SshSession();
    SshSession(const SshSession&) = delete;
    SshSession& operator=(const SshSession&) = delete;

    // The server's host key as an SSH public-key blob.
    const std::string& hostKeyBlob() const { return m_hostKey; }
    void login(const x::api::ServerSshConfig& config);

    struct CommandResult {
        int exitStatus = -1;  // -1: the server sent none (the connection went first)
        std::string output;
        std::string errors;
    };
    // The most of each stream an operation can use; more is refused, not read into memory.
    struct ReplyLimit {
        std::size_t output;
        std::size_t errors;
    };
    // Runs a fixed command; input goes to its standard input, then end of file. Throws SshError
    // (RESOURCE_EXHAUSTED) when a stream of the reply passes its limit.
    CommandResult run(const std::string& command, const ReplyLimit& limit, const std::string& input = {},
                      std::chrono::seconds timeout = std::chrono::seconds(30));

    ssh_session_struct* handle() const { return m_session.get(); }

private:
    struct Close {
        void operator()(ssh_session_struct* session) const;
    };
    std::unique_ptr<ssh_session_struct, Close> m_session;
    std::string m_hostKey;
    bool m_checked = false;
};

} // namespace devcore
