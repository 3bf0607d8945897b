/*
 * Assembles a server's SSH settings from its row and its stored secret, and throws as soon as a
 * needed piece is missing. build picks the key material, fills in the message and only then asks
 * hostKey for the server's public key, because a fetch needs the settings collected so far. A
 * fetched key is pinned through the secret store, so later builds can take it from the record and
 * skip the fetch.
 */
#include "SshConfigBuilder.h"

#include "AppError.h"
#include "Log.h"
#include "Rows.h"
#include "ServerSecretStore.h"

#include <QFile>

#include <optional>

namespace servers {
namespace {

QByteArray readKeyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw engine::AppError(file.errorString());
    return file.readAll();
}

struct KeyMaterial {
    std::optional<QByteArray> key;
    std::optional<QString> passphrase;
};

// Key text wins over a path, even when the text is empty, since only its presence is tested.
std::optional<QByteArray> ownKey(const std::optional<QString>& text, const std::optional<QString>& path) {
    if (text) return text->toUtf8();
    if (path) return readKeyFile(*path);
    return std::nullopt;
}

QByteArray decodePinned(const QString& base64) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw engine::AppError(QStringLiteral("The pinned host key is not valid Base64"));
    return *decoded;
}

} // namespace

SshConfigBuilder::SshConfigBuilder(ServerSecretStore& secrets, HostKeyFetch fetchHostKey)
    : m_secrets(secrets), m_fetchHostKey(std::move(fetchHostKey)) {}

QCoro::Task<x::api::ServerSshConfig> SshConfigBuilder::build(db::SshServer server) {
    const std::optional<SshServerSecrets> record = co_await m_secrets.readRecord(server.storageKey);
    if (!record) throw engine::AppError(QStringLiteral("Auth secret not found"));

    KeyMaterial material{.key = std::nullopt, .passphrase = record->passphrase};
    if (server.authMethod == db::AuthMethod::sshKey) {
        material.key = ownKey(record->sshKey, record->sshKeyPath);
        if (!material.key) {
            std::optional<SshKeySecrets> common;
            // Reached only when the server's record has neither key text nor a path. A record
            // without a name and a name without an entry both leave common empty and end in the
            // same error.
            if (record->globalSshKeyName) common = co_await m_secrets.readCommonKey(*record->globalSshKeyName);
            if (!common) throw engine::AppError(QStringLiteral("Common ssh key not found"));
            // The passphrase moves with the key: a common key without one clears the server's own,
            // which belongs to a different key.
            material.passphrase = common->passphrase;
            material.key = ownKey(common->sshKey, common->sshKeyPath);
            if (!material.key) throw engine::AppError(QStringLiteral("invalid common ssh key"));
        }
    }

    x::api::ServerSshConfig config;
    config.set_address(server.address.toStdString());
    config.set_port(static_cast<std::uint32_t>(record->port));
    config.set_username(record->user.toStdString());
    if (record->password) config.set_sudopassword(record->password->toStdString());
    if (material.key) config.set_sshkey(material.key->toStdString());
    if (material.passphrase) config.set_sshkeypassphrase(material.passphrase->toStdString());

    // config is copied into the call while its server key is still unset; the original receives
    // the key afterwards.
    const QByteArray key = co_await hostKey(server, record->hasPinnedHostKey(), record->pubKey.value_or(QString()), config);
    config.set_serverpubkey(key.toStdString());
    co_return config;
}

QCoro::Task<QByteArray> SshConfigBuilder::hostKey(const db::SshServer& server, bool pinned, QString pubKey,
                                                  x::api::ServerSshConfig unpinned) {
    // A pinned key is used without a fetch, and one that does not decode is an error rather than a
    // reason to fetch another.
    if (pinned) co_return decodePinned(pubKey);
    const QByteArray fetched = co_await m_fetchHostKey(std::move(unpinned));
    // The pin re-reads the record, so a credential save meanwhile is kept; a failed pin only
    // means the key is asked for again next time.
    std::optional<engine::AppError> failure;
    // Only an AppError is tolerated here; another exception from the pin ends the build.
    try {
        co_await m_secrets.pinHostKey(server.storageKey, QString::fromLatin1(fetched.toBase64()));
    } catch (const engine::AppError& e) {
        failure = e;
    }
    if (failure) engine::logError(QStringLiteral("pinHostKey error"), *failure);
    co_return QByteArray(fetched);
}

} // namespace servers
