/*
 * Converts secrets to compact JSON text and back. Reading is strict about the document, which must
 * be a JSON object, but lenient about its fields: an optional one that is absent, null or of
 * another type counts as not set. Writing keeps each optional field in the object, as null when it
 * is not set, so reading it back gives the same state. Common keys use three of the server
 * record's field names and go through the same reader.
 */
#include "SshSecrets.h"

#include "AppError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace servers {
namespace {

QJsonObject parseObject(const QString& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) throw engine::AppError(error.errorString());
    // An array such as [] parses without an error, so the shape needs its own check.
    if (!document.isObject()) throw engine::AppError(QStringLiteral("The stored secret is not a JSON object"));
    return document.object();
}

std::optional<QString> optionalText(const QJsonObject& object, const char* name) {
    const QJsonValue value = object.value(QLatin1String(name));
    // An empty string counts as set: "" gives an empty text, while null gives none.
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

QJsonValue toValue(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

SshServerSecrets sshServerSecretsFromJson(const QString& json) {
    const QJsonObject object = parseObject(json);
    SshServerSecrets secrets;
    const QJsonValue port = object.value(QLatin1String("port"));
    // Without a numeric port the default of SshServerSecrets stays; a text such as "22" is not
    // converted.
    if (port.isDouble()) secrets.port = port.toInt();
    // user is not optional, so a missing one becomes empty text and cannot be told from a stored
    // "".
    secrets.user = optionalText(object, "user").value_or(QString());
    secrets.password = optionalText(object, "password");
    secrets.sshPassword = optionalText(object, "sshPassword");
    secrets.sshKey = optionalText(object, "sshKey");
    secrets.sshKeyPath = optionalText(object, "sshKeyPath");
    secrets.passphrase = optionalText(object, "passphrase");
    secrets.pubKey = optionalText(object, "pubKey");
    secrets.globalSshKeyName = optionalText(object, "globalSshKeyName");
    return secrets;
}

// The member names must match those in sshServerSecretsFromJson exactly: a name changed on one
// side only would read back as not set, with no error.
QString sshServerSecretsToJson(const SshServerSecrets& secrets) {
    QJsonObject object;
    object.insert(QLatin1String("port"), secrets.port);
    object.insert(QLatin1String("user"), secrets.user);
    object.insert(QLatin1String("password"), toValue(secrets.password));
    object.insert(QLatin1String("sshPassword"), toValue(secrets.sshPassword));
    object.insert(QLatin1String("sshKey"), toValue(secrets.sshKey));
    object.insert(QLatin1String("sshKeyPath"), toValue(secrets.sshKeyPath));
    object.insert(QLatin1String("passphrase"), toValue(secrets.passphrase));
    object.insert(QLatin1String("pubKey"), toValue(secrets.pubKey));
    object.insert(QLatin1String("globalSshKeyName"), toValue(secrets.globalSshKeyName));
    return compact(object);
}

SshKeySecrets sshKeySecretsFromJson(const QString& json) {
    const SshServerSecrets read = sshServerSecretsFromJson(json);
    // Only the three key fields are taken over; the port, user and other fields the shared reader
    // fills are dropped.
    return {.sshKey = read.sshKey, .sshKeyPath = read.sshKeyPath, .passphrase = read.passphrase};
}

QString sshKeySecretsToJson(const SshKeySecrets& secrets) {
    QJsonObject object;
    object.insert(QLatin1String("sshKey"), toValue(secrets.sshKey));
    object.insert(QLatin1String("sshKeyPath"), toValue(secrets.sshKeyPath));
    object.insert(QLatin1String("passphrase"), toValue(secrets.passphrase));
    return compact(object);
}

} // namespace servers
