#pragma once

#include "x/api/api.grpc.pb.h"

#include <chrono>
#include <string>

namespace devcore {

// The SSH work behind the server RPCs. Each opens its own connection; all but hostKeyOf check
// the pinned host key first. Commands are fixed texts; the sudo password goes on stdin.
// Failures throw SshError.
namespace ServerOperations {

// The server's host key blob, read without logging in.
std::string hostKeyOf(const x::api::ServerSshConfig& config);

void runAction(const x::api::ServerSshConfig& config, x::api::ServerActionRequest::Action action);

// Places every file at its absolute path and the two configurations in the login user's
// "ombrix" folder, all by SFTP. Runs no command: nothing is installed or started.
void deploy(const x::api::DeployRequest& request);

// Writes a sample at once and then one every interval until the client cancels or goes.
void monitor(grpc::ServerContext& context, const x::api::ServerSshConfig& config,
             std::chrono::milliseconds interval,
             grpc::ServerWriter<x::api::MonitorServerResponse>& writer);

} // namespace ServerOperations
} // namespace devcore
