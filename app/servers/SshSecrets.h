#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace servers {

// What the secure store keeps for one server, as one JSON object with all nine members.
struct SshServerSecrets {
    int port = 22;
    QString user{};
    std::optional<QString> password{};     // also the sudo password
    std::optional<QString> sshPassword{};  // kept as read, nothing uses it
    std::optional<QString> sshKey{};       // private key text
    std::optional<QString> sshKeyPath{};   // a key file on this computer
    std::optional<QString> passphrase{};
    std::optional<QString> pubKey{};       // the pinned host key blob, standard Base64
    std::optional<QString> globalSshKeyName{};
    bool operator==(const SshServerSecrets&) const = default;

    bool hasPinnedHostKey() const { return pubKey.has_value() && !pubKey->isEmpty(); }
};

// What the secure store keeps for one common key.
struct SshKeySecrets {
    std::optional<QString> sshKey{};
    std::optional<QString> sshKeyPath{};
    std::optional<QString> passphrase{};
    bool operator==(const SshKeySecrets&) const = default;
};

// Unknown members are ignored, missing ones take the defaults. Text that is not a JSON object
// throws engine::AppError with the parser's text.
SshServerSecrets sshServerSecretsFromJson(const QString& json);
QString sshServerSecretsToJson(const SshServerSecrets& secrets);

// A common key is read with the server reader; only its three members count.
SshKeySecrets sshKeySecretsFromJson(const QString& json);
QString sshKeySecretsToJson(const SshKeySecrets& secrets);

} // namespace servers
