#include "ServerOperations.h"

#include "HomePaths.h"
#include "RpcGate.h"
#include "SftpClient.h"
#include "ServerSample.h"
#include "SshError.h"
#include "SshSession.h"

#include <optional>
#include <stdexcept>

namespace devcore::ServerOperations {
namespace {

using grpc::StatusCode;

// A shutdown prints nothing; its error output is read only for its first line.
constexpr SshSession::ReplyLimit kActionReply{4096, 4096};
// The load reading is a few lines per CPU total, memory, network interface and disk; the room
// is for servers with many interfaces (a container host has one per container).
constexpr SshSession::ReplyLimit kStatusReply{64 * 1024, 4096};

std::string firstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.size() > 200 ? line.substr(0, 200) : line;
}

} // namespace

std::string hostKeyOf(const x::api::ServerSshConfig& config) {
    const SshSession session(config, SshSession::HostKey::unchecked);
    return session.hostKeyBlob();
}

void runAction(const x::api::ServerSshConfig& config, x::api::ServerActionRequest::Action action) {
    const bool restart = action == x::api::ServerActionRequest::ACTION_RESTART;
    if (!restart && action != x::api::ServerActionRequest::ACTION_SHUTDOWN)
        throw SshError(StatusCode::INVALID_ARGUMENT, "unknown server action");
    SshSession session(config, SshSession::HostKey::pinned);
    session.login(config);
    // sudo reads the password from stdin (-S) and prints no prompt (-p ''); without a password
    // it must not wait for one (-n).
    const bool hasPassword = !config.sudopassword().empty();
    std::string command = hasPassword ? "sudo -S -p '' " : "sudo -n ";
    command += restart ? "shutdown -r now" : "shutdown -h now";
    const std::string input = hasPassword ? config.sudopassword() + "\n" : std::string();
    const auto result = session.run(command, kActionReply, input);
    // A server going down may drop the connection before it reports the exit status.
    if (result.exitStatus == 0 || result.exitStatus == -1) return;
    std::string text = std::string(restart ? "restart" : "shutdown") + " failed with exit status " +
                       std::to_string(result.exitStatus);
    if (const auto reason = firstLine(result.errors); !reason.empty()) text += ": " + reason;
    throw SshError(StatusCode::ABORTED, text);
}

void deploy(const x::api::DeployRequest& request) {
    // Every path is checked before anything is written, so a bad one leaves the server as it was.
    for (const auto& [path, content] : request.files()) {
        if (!isPlainAbsolutePath(homePathOf(path, "/")))
            throw SshError(StatusCode::INVALID_ARGUMENT, "file paths must be absolute or start with \"~/\", without \"..\"");
    }
    const auto& config = request.sshconfig();
    SshSession session(config, SshSession::HostKey::pinned);
    session.login(config);
    SftpClient sftp(session);
    const std::string home = sftp.homeFolder();
    if (!isUsableHome(home))
        throw SshError(StatusCode::FAILED_PRECONDITION, "the server reports a home folder that cannot hold the deployment");
    for (const auto& [path, content] : request.files()) {
        const std::string target = homePathOf(path, home);
        sftp.makeFolders(target.substr(0, target.rfind('/')));
        sftp.writeFile(target, content);
    }
    const std::string folder = homePathOf("~/ombrix", home);
    sftp.makeFolders(folder);
    sftp.writeFile(folder + "/xray.json", withHomePaths(request.xrayconfig(), home));
    sftp.writeFile(folder + "/hysteria.yaml", withHomePaths(request.hysteriaconfig(), home));
}

void monitor(grpc::ServerContext& context, const x::api::ServerSshConfig& config,
             std::chrono::milliseconds interval,
             grpc::ServerWriter<x::api::MonitorServerResponse>& writer) {
    SshSession session(config, SshSession::HostKey::pinned);
    session.login(config);
    std::optional<ServerReading> before;
    auto beforeAt = std::chrono::steady_clock::now();
    for (;;) {
        const auto result = session.run(serverReadingCommand, kStatusReply);
        const auto at = std::chrono::steady_clock::now();
        if (result.exitStatus != 0)
            throw SshError(StatusCode::UNAVAILABLE, "reading the server's load failed: " + firstLine(result.errors));
        ServerReading reading;
        try {
            reading = parseServerReading(result.output);
        } catch (const std::runtime_error& error) {
            throw SshError(StatusCode::INTERNAL, error.what());
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(at - beforeAt);
        if (!writer.Write(serverSample(reading, before, elapsed))) return;  // the client went
        before = reading;
        beforeAt = at;
        if (!waitUnlessCancelled(context, interval)) return;
    }
}

} // namespace devcore::ServerOperations
