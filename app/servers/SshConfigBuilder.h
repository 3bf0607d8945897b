#pragma once

#include "x/api/api.pb.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>

namespace db {
struct SshServer;
}

namespace servers {

class ServerSecretStore;

// Asks the core for a server's host key (XApiClient::getServerPublicKey in the program).
using HostKeyFetch = std::function<QCoro::Task<QByteArray>(x::api::ServerSshConfig)>;

// Turns a server row and its secrets into the complete SSH settings the core needs, and pins
// the server's host key the first time. Key files are read here; their path is never sent.
class SshConfigBuilder {
public:
    SshConfigBuilder(ServerSecretStore& secrets, HostKeyFetch fetchHostKey);

    // Fails with "Auth secret not found", "Common ssh key not found", "invalid common ssh key",
    // or the store's, the file's or the core's own error.
    QCoro::Task<x::api::ServerSshConfig> build(db::SshServer server);

private:
    QCoro::Task<QByteArray> hostKey(const db::SshServer& server, bool pinned, QString pubKey,
                                    x::api::ServerSshConfig unpinned);

    ServerSecretStore& m_secrets;
    HostKeyFetch m_fetchHostKey;
};

} // namespace servers
