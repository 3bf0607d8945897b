/*
 * Keeps the database row and the secure-store entry of a server or common key in step by ordering
 * two writes and undoing the first if the second throws. A server's secret is written before its
 * row, which carries the storage key chosen for it; a common key's row comes before its secret.
 * Both deletions take the secret first, so if that throws, the row stays and the deletion can be
 * repeated.
 */
#include "ServerRecords.h"

#include "AppError.h"
#include "Manager.h"
#include "ServerSecretStore.h"

#include <exception>

namespace servers {

ServerRecords::ServerRecords(db::AppDatabaseManagers managers, ServerSecretStore& secrets)
    : m_managers(std::make_unique<db::AppDatabaseManagers>(managers)), m_secrets(secrets) {}

const db::AppDatabaseManagers& ServerRecords::managers() const { return *m_managers; }

QCoro::Task<std::int64_t> ServerRecords::addServer(QString name, QString address, db::AuthMethod authMethod,
                                                   SshServerSecrets secrets) {
    const QString key = co_await m_secrets.newServerStorageKey(name);
    co_await m_secrets.writeServerSecrets(key, std::move(secrets));
    // co_await is not allowed inside a catch block, so the exception is kept here and the secret
    // is removed after the block.
    std::exception_ptr failure;
    try {
        const auto row = db::SshServersCompanion::insert(name, address, key, authMethod);
        co_return co_await managers().sshServers().managerCreate(row);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await m_secrets.remove(key);
    std::rethrow_exception(failure);
}

QCoro::Task<> ServerRecords::deleteServer(db::SshServer server) {
    co_await m_secrets.remove(server.storageKey);
    const std::int64_t id = server.id;
    const auto row = managers().sshServers().where([id](const auto& f) { return f.sshServerIdFilter(id); });
    co_await row.deleteMatching();
}

QCoro::Task<std::int64_t> ServerRecords::addCommonKey(QString name, std::optional<QString> remark,
                                                      SshKeySecrets secrets) {
    // The row first: its unique name keeps a duplicate from replacing another key's secret.
    const db::CommonSshKeysCompanion companion{.name = name, .remark = remark};
    const std::int64_t id = co_await managers().commonSshKeys().managerCreate(companion);
    std::exception_ptr failure;
    try {
        co_await m_secrets.writeCommonKey(name, std::move(secrets));
        co_return id;
    } catch (...) {
        failure = std::current_exception();
    }
    // Filtering by the id just created removes this call's own row and no other.
    const auto row = managers().commonSshKeys().where([id](const auto& f) { return f.commonSshKeyIdFilter(id); });
    co_await row.deleteMatching();
    std::rethrow_exception(failure);
}

QCoro::Task<> ServerRecords::deleteCommonKey(std::int64_t id, QString name) {
    // The secret is found by name and the row by id, so the caller must pass both from the same
    // key.
    co_await m_secrets.remove(commonSshKeyStorageKey(name));
    const auto row = managers().commonSshKeys().where([id](const auto& f) { return f.commonSshKeyIdFilter(id); });
    co_await row.deleteMatching();
}

} // namespace servers
