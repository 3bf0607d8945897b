#pragma once

#include "AuthMethod.h"
#include "SshSecrets.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace db {
class AppDatabaseManagers;
struct SshServer;
}

namespace servers {

class ServerSecretStore;

// Adds and removes a server or a common key as its row and its secret together: when the second
// step fails, the first is undone, so no secret is left without a row or a row without a secret.
class ServerRecords {
public:
    ServerRecords(db::AppDatabaseManagers managers, ServerSecretStore& secrets);

    // The new row's id.
    QCoro::Task<std::int64_t> addServer(QString name, QString address, db::AuthMethod authMethod,
                                        SshServerSecrets secrets);
    // The secret goes first; a secret already gone does not stop the row's removal.
    QCoro::Task<> deleteServer(db::SshServer server);

    // A taken name fails with the database's unique-constraint code and leaves the other key's
    // secret alone.
    QCoro::Task<std::int64_t> addCommonKey(QString name, std::optional<QString> remark, SshKeySecrets secrets);
    QCoro::Task<> deleteCommonKey(std::int64_t id, QString name);

private:
    const db::AppDatabaseManagers& managers() const;

    std::unique_ptr<db::AppDatabaseManagers> m_managers;
    ServerSecretStore& m_secrets;
};

} // namespace servers
