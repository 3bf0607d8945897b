/*
 * Keeps secrets as JSON text in the secure store, with changes to an entry passing through a queue
 * keyed by its storage key. Plain reads go straight to the store; the read in pinHostKey is part
 * of its queued job, so its read, check and write act as one step against other queued changes.
 * Servers and common keys share the store and are told apart by their key prefix.
 */
#include "ServerSecretStore.h"

#include "AppError.h"
#include "Rows.h"
#include "SecureStore.h"

#include <QRandomGenerator>

namespace servers {

QString commonSshKeyStorageKey(const QString& name) { return QStringLiteral("common_ssh_key_") + name; }

ServerSecretStore::ServerSecretStore(platform::SecureStore& store, std::function<int()> draw)
    : m_store(store), m_draw(std::move(draw)) {
    // bounded excludes its argument, so 1000000u gives at most 999999.
    if (!m_draw) m_draw = [] { return static_cast<int>(QRandomGenerator::system()->bounded(1000000u)); };
}

QCoro::Task<SshServerSecrets> ServerSecretStore::readServerSecrets(const db::SshServer& server) {
    const std::optional<SshServerSecrets> record = co_await readRecord(server.storageKey);
    if (!record) throw engine::AppError(QStringLiteral("Storage not found"));
    co_return SshServerSecrets(*record);
}

QCoro::Task<std::optional<SshServerSecrets>> ServerSecretStore::readRecord(QString storageKey) {
    const std::optional<QString> json = co_await m_store.read(storageKey);
    // A missing entry gives none, whereas an entry that is not a JSON object makes the parser
    // throw.
    if (!json) co_return std::nullopt;
    co_return sshServerSecretsFromJson(*json);
}

QCoro::Task<> ServerSecretStore::writeServerSecrets(QString storageKey, SshServerSecrets secrets) {
    const QString json = sshServerSecretsToJson(secrets);
    // A lambda's captures live in the closure, not in the coroutine's frame, so the closure must
    // outlive its job; this local stays alive while run is awaited.
    auto work = [this, storageKey, json]() -> QCoro::Task<> { co_await m_store.write(storageKey, json); };
    co_await m_writes.run(storageKey, work);
}

QCoro::Task<> ServerSecretStore::pinHostKey(QString storageKey, QString pubKeyBase64) {
    // Read inside the queue: the record may have changed since the caller read it.
    auto work = [this, storageKey, pubKeyBase64]() -> QCoro::Task<> {
        std::optional<SshServerSecrets> record = co_await readRecord(storageKey);
        if (!record) throw engine::AppError(QStringLiteral("Auth secret not found"));
        // The first pin wins: when two connections fetch a key at once, the second job finds the
        // first one's pin and writes nothing.
        if (record->hasPinnedHostKey()) co_return;
        record->pubKey = pubKeyBase64;
        const QString json = sshServerSecretsToJson(*record);
        co_await m_store.write(storageKey, json);
    };
    co_await m_writes.run(storageKey, work);
}

QCoro::Task<QString> ServerSecretStore::newServerStorageKey(QString name) {
    for (;;) {
        const QString key = QStringLiteral("server_%1_%2").arg(name).arg(m_draw());
        // Nothing is reserved here; the key counts as taken only once the caller has written an
        // entry under it.
        const std::optional<QString> taken = co_await m_store.read(key);
        if (!taken) co_return key;
    }
}

QCoro::Task<std::optional<SshKeySecrets>> ServerSecretStore::readCommonKey(QString name) {
    const std::optional<QString> json = co_await m_store.read(commonSshKeyStorageKey(name));
    if (!json) co_return std::nullopt;
    co_return sshKeySecretsFromJson(*json);
}

QCoro::Task<> ServerSecretStore::writeCommonKey(QString name, SshKeySecrets secrets) {
    const QString key = commonSshKeyStorageKey(name);
    const QString json = sshKeySecretsToJson(secrets);
    auto work = [this, key, json]() -> QCoro::Task<> { co_await m_store.write(key, json); };
    co_await m_writes.run(key, work);
}

QCoro::Task<> ServerSecretStore::remove(QString storageKey) {
    auto work = [this, storageKey]() -> QCoro::Task<> { co_await m_store.remove(storageKey); };
    co_await m_writes.run(storageKey, work);
}

} // namespace servers
