/*
 * Opens an SSH connection with libssh, checks the server's host key, logs in and runs commands,
 * turning failures into SshError with a gRPC status. The constructor does the connecting and the
 * key check, so an object that exists has a host key, and a pinned one has matched it. login()
 * must come before run() on a server that wants authentication; each run() opens a channel of its
 * own on the shared session and collects both reply streams within their limits. Handles are owned
 * by unique_ptr, so a throw at any step releases them.
 */
#include "SshSession.h"

#include "HostKeyAlgorithms.h"
#include "HostKeyFingerprint.h"
#include "SshError.h"

#include <libssh/libssh.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace devcore {
namespace {

using grpc::StatusCode;

struct FreeSshKey {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using KeyHandle = std::unique_ptr<ssh_key_struct, FreeSshKey>;

// A channel belongs to its session and must go first; run() holds it in a local variable while the
// session is a member, which gives that order.
struct FreeChannel {
    void operator()(ssh_channel channel) const {
        ssh_channel_close(channel);
        ssh_channel_free(channel);
    }
};
using ChannelHandle = std::unique_ptr<ssh_channel_struct, FreeChannel>;

struct FreeSshText {
    void operator()(char* text) const { ssh_string_free_char(text); }
};

std::string sessionError(ssh_session session, const std::string& what) {
    return what + ": " + ssh_get_error(session);
}

// EVP_DecodeBlock gives 3 bytes for every 4 characters and counts the padding as zero bytes, so
// the trailing '=' signs are taken off the length. Eight characters ending in one '=' give length
// 6, padding 1 and 5 bytes. Without this the blob would end in extra zeros and never equal the
// pinned key.
std::string decodeBase64(const std::string& text) {
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    const int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0) throw SshError(StatusCode::INTERNAL, "cannot read the server's host key");
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) ++padding;
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length) - padding);
}

// Gives the key as raw blob bytes, the form in which the constructor compares it with the pinned
// one. It needs a finished key exchange, so it is called after ssh_connect.
std::string serverKeyBlob(ssh_session session) {
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK)
        throw SshError(StatusCode::UNAVAILABLE, sessionError(session, "no host key from the server"));
    // Owned from here on, so the throw below does not leak the key.
    const KeyHandle key(raw);
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key.get(), &base64) != SSH_OK)
        throw SshError(StatusCode::INTERNAL, "cannot read the server's host key");
    const std::unique_ptr<char, FreeSshText> text(base64);
    return decodeBase64(text.get());
}

SshError hostKeyMismatch(const std::string& serverKey, const std::string& pinnedKey) {
    return SshError(StatusCode::PERMISSION_DENIED, "host key mismatch: the server's host key is " +
                                                       hostKeyFingerprint(serverKey) + ", the pinned one is " +
                                                       hostKeyFingerprint(pinnedKey));
}

// libssh reads the value through an untyped pointer, so T must be the exact type the option
// expects: unsigned int for the port, long for the timeout, int or bool-sized flags as libssh
// documents them, and characters for text.
template <typename T>
void setOption(ssh_session session, ssh_options_e option, const T* value) {
    if (ssh_options_set(session, option, value) != SSH_OK)
        throw SshError(StatusCode::INVALID_ARGUMENT, sessionError(session, "invalid SSH setting"));
}

// Reads both streams of the channel to their end, side by side: a stream left unread would
// still be buffered by libssh as it arrives. More than a stream's limit, or the deadline
// passing first, ends the command with an error.
void readReplies(ssh_channel channel, SshSession::CommandResult& result, const SshSession::ReplyLimit& limit,
                 std::chrono::steady_clock::time_point deadline) {
    char buffer[4096];
    for (;;) {
        bool any = false;
        for (const int errors : {0, 1}) {
            std::string& out = errors ? result.errors : result.output;
            // Room for one byte past the limit is what tells a full reply from one that is too
            // long. With a limit of 10 and 8 bytes held, room is 3; reading all 3 makes 11 and
            // throws, while a reply of exactly 10 passes. Since a longer one throws at once, room
            // is at least 1 here and the subtraction cannot wrap.
            const std::size_t room = (errors ? limit.errors : limit.output) + 1 - out.size();
            const int n = ssh_channel_read_nonblocking(channel, buffer,
                                                       static_cast<uint32_t>(std::min(sizeof buffer, room)), errors);
            if (n == SSH_ERROR) throw SshError(StatusCode::UNAVAILABLE, "the SSH channel failed");
            // Zero means nothing has arrived yet, and the other negative values, such as end of
            // file, are not errors. The end is decided below, once both streams are drained.
            if (n <= 0) continue;
            any = true;
            out.append(buffer, static_cast<std::size_t>(n));
            if (out.size() > (errors ? limit.errors : limit.output))
                throw SshError(StatusCode::RESOURCE_EXHAUSTED,
                               std::string("the server's reply is too large: more than ") +
                                   std::to_string(errors ? limit.errors : limit.output) + " bytes of " +
                                   (errors ? "error output" : "output") + " for this operation");
        }
        // The end and the deadline are looked at only after a pass that found both streams empty,
        // so data that came before the end of file is not lost.
        if (any) continue;
        if (ssh_channel_is_eof(channel) || ssh_channel_is_closed(channel)) return;
        if (std::chrono::steady_clock::now() > deadline)
            throw SshError(StatusCode::DEADLINE_EXCEEDED, "the command on the server did not finish");
        // Waits up to 200 ms for ordinary output instead of spinning. Error output that arrives
        // meanwhile is picked up by the next pass.
        if (ssh_channel_poll_timeout(channel, 200, 0) == SSH_ERROR)
            throw SshError(StatusCode::UNAVAILABLE, "the SSH channel failed");
    }
}

} // namespace

void SshSession::Close::operator()(ssh_session_struct* session) const {
    ssh_disconnect(session);
    ssh_free(session);
}

// A throw from this body still closes the session, because m_session is a finished member by then,
// although the destructor of SshSession itself does not run.
SshSession::SshSession(const x::api::ServerSshConfig& config, HostKey check)
    : m_session(ssh_new()), m_checked(check == HostKey::pinned) {
    if (!m_session) throw SshError(StatusCode::RESOURCE_EXHAUSTED, "cannot make an SSH session");
    ssh_session session = m_session.get();
    // libssh reads "user@host" from the host option: an address never chooses the user.
    if (config.address().empty() || config.address().find('@') != std::string::npos)
        throw SshError(StatusCode::INVALID_ARGUMENT, "invalid server address");
    // The message field is wider than a port, so the range is checked before libssh gets the
    // number.
    if (config.port() == 0 || config.port() > 65535)
        throw SshError(StatusCode::INVALID_ARGUMENT, "invalid server port");
    std::string algorithms;
    if (m_checked) {
        if (config.serverpubkey().empty())
            throw SshError(StatusCode::FAILED_PRECONDITION, "no pinned host key");
        // The algorithms come from the type of the pinned key. A pin that cannot be read is the
        // caller's bad input, so it becomes INVALID_ARGUMENT before any connection is made.
        try {
            algorithms = hostKeyAlgorithmsFor(config.serverpubkey());
        } catch (const std::invalid_argument& error) {
            throw SshError(StatusCode::INVALID_ARGUMENT, error.what());
        }
    }

    // The value false is what turns off the reading of OpenSSH configuration files, which could
    // otherwise change the host, user or algorithms set below.
    const bool noConfigFiles = false;
    setOption(session, SSH_OPTIONS_PROCESS_CONFIG, &noConfigFiles);
    // Known-hosts files would reorder the algorithms; the pin is the only trust here.
    setOption(session, SSH_OPTIONS_KNOWNHOSTS, "/dev/null");
    setOption(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    setOption(session, SSH_OPTIONS_HOST, config.address().c_str());
    const unsigned int port = config.port();
    setOption(session, SSH_OPTIONS_PORT, &port);
    // With no user name given, libssh falls back on its own default, the local user.
    if (!config.username().empty()) setOption(session, SSH_OPTIONS_USER, config.username().c_str());
    const long timeoutSeconds = 15;
    setOption(session, SSH_OPTIONS_TIMEOUT, &timeoutSeconds);
    // Must be set before ssh_connect, as the algorithms are agreed in the key exchange.
    if (m_checked) setOption(session, SSH_OPTIONS_HOSTKEYS, algorithms.c_str());

    if (ssh_connect(session) != SSH_OK) {
        const std::string reason = sessionError(session, "cannot connect to the server");
        // A server left without a key of the pinned type fails the key exchange: its own key,
        // read without logging in, tells the user that it changed.
        if (m_checked && reason.find("no match for method server host key algo") != std::string::npos) {
            std::string other;
            try {
                // The inner session is unchecked, so it skips this branch and the recursion ends
                // after one level. It never logs in. The blob is copied into the string before the
                // temporary session is destroyed.
                other = SshSession(config, HostKey::unchecked).hostKeyBlob();
            } catch (const SshError&) {
                other.clear();  // the key exchange's failure is the one to report then
            }
            // A mismatch is reported only when a different key was really read; otherwise the
            // first connection's failure stands.
            if (!other.empty() && other != config.serverpubkey()) throw hostKeyMismatch(other, config.serverpubkey());
        }
        throw SshError(StatusCode::UNAVAILABLE, reason);
    }
    // Offering only the pinned algorithm does not prove the key: another key of the same type gets
    // this far, so the whole blob is compared. This happens before login() can send anything.
    m_hostKey = serverKeyBlob(session);
    if (m_checked && m_hostKey != config.serverpubkey()) throw hostKeyMismatch(m_hostKey, config.serverpubkey());
}

SshSession::~SshSession() = default;

// A private key takes precedence: when the server refuses it, the password is not tried. The null
// user name in both calls makes libssh use the one the constructor set on the session.
void SshSession::login(const x::api::ServerSshConfig& config) {
    if (!m_checked) throw SshError(StatusCode::FAILED_PRECONDITION, "no pinned host key");
    ssh_session session = m_session.get();
    int result = SSH_AUTH_DENIED;
    if (!config.sshkey().empty()) {
        ssh_key raw = nullptr;
        // A null passphrase means that none was given, as opposed to an empty one.
        const char* passphrase =
            config.sshkeypassphrase().empty() ? nullptr : config.sshkeypassphrase().c_str();
        if (ssh_pki_import_privkey_base64(config.sshkey().c_str(), passphrase, nullptr, nullptr, &raw) != SSH_OK)
            throw SshError(StatusCode::FAILED_PRECONDITION,
                           "cannot read the private key (not a key, or a wrong passphrase)");
        const KeyHandle key(raw);
        result = ssh_userauth_publickey(session, nullptr, key.get());
    } else if (!config.sudopassword().empty()) {
        result = ssh_userauth_password(session, nullptr, config.sudopassword().c_str());
    } else {
        throw SshError(StatusCode::UNAUTHENTICATED, "no password or key to log in with");
    }
    // SSH_AUTH_ERROR is a broken exchange, not a refusal, so it gets UNAVAILABLE. The other
    // results short of success, including a partial one where the server wants a further method,
    // count as a failed login.
    if (result == SSH_AUTH_ERROR)
        throw SshError(StatusCode::UNAVAILABLE, sessionError(session, "login failed"));
    if (result != SSH_AUTH_SUCCESS) throw SshError(StatusCode::UNAUTHENTICATED, "authentication failed");
}

SshSession::CommandResult SshSession::run(const std::string& command, const ReplyLimit& limit,
                                          const std::string& input, std::chrono::seconds timeout) {
    ssh_session session = m_session.get();
    const ChannelHandle channel(ssh_channel_new(session));
    if (!channel) throw SshError(StatusCode::UNAVAILABLE, sessionError(session, "cannot open a channel"));
    if (ssh_channel_open_session(channel.get()) != SSH_OK)
        throw SshError(StatusCode::UNAVAILABLE, sessionError(session, "cannot open a channel"));
    if (ssh_channel_request_exec(channel.get(), command.c_str()) != SSH_OK)
        throw SshError(StatusCode::UNAVAILABLE, sessionError(session, "cannot run a command"));
    std::size_t sent = 0;
    // A write may take only part of the input, so the loop goes on from the bytes already
    // accepted.
    while (sent < input.size()) {
        const int n = ssh_channel_write(channel.get(), input.data() + sent,
                                        static_cast<uint32_t>(input.size() - sent));
        if (n == SSH_ERROR) throw SshError(StatusCode::UNAVAILABLE, "the SSH channel failed");
        sent += static_cast<std::size_t>(n);
    }
    // Sent for empty input too: a command that reads its standard input to the end would otherwise
    // wait on.
    ssh_channel_send_eof(channel.get());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    CommandResult result;
    readReplies(channel.get(), result, limit, deadline);
    // Asked for only after readReplies has seen the end of the channel, since the server sends the
    // status when the command finishes.
    result.exitStatus = ssh_channel_get_exit_status(channel.get());
    return result;
}

} // namespace devcore
