#pragma once

#include "KeyedWriteQueue.h"
#include "SshSecrets.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace db {
struct SshServer;
}
namespace platform {
class SecureStore;
}

namespace servers {

QString commonSshKeyStorageKey(const QString& name);

// The servers' and common keys' secrets in the secure store, one JSON record per entry. Writes
// of one entry are serialised, so a pin never overwrites a credential save with a stale copy.
class ServerSecretStore {
public:
    // draw gives a number from 0 to 999999 for new storage keys.
    explicit ServerSecretStore(platform::SecureStore& store, std::function<int()> draw = {});

    // Throws "Storage not found" when the server's entry is missing.
    QCoro::Task<SshServerSecrets> readServerSecrets(const db::SshServer& server);
    QCoro::Task<std::optional<SshServerSecrets>> readRecord(QString storageKey);
    QCoro::Task<> writeServerSecrets(QString storageKey, SshServerSecrets secrets);
    // Sets only "pubKey", and only while it is still empty in the stored record.
    QCoro::Task<> pinHostKey(QString storageKey, QString pubKeyBase64);
    // "server_" + name + "_" + a number, drawn again while another entry holds that key.
    QCoro::Task<QString> newServerStorageKey(QString name);

    QCoro::Task<std::optional<SshKeySecrets>> readCommonKey(QString name);
    QCoro::Task<> writeCommonKey(QString name, SshKeySecrets secrets);

    // Removing an entry that is already gone succeeds.
    QCoro::Task<> remove(QString storageKey);

private:
    platform::SecureStore& m_store;
    std::function<int()> m_draw;
    KeyedWriteQueue m_writes;
};

} // namespace servers
