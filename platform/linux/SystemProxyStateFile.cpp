/*
 * Keeps the proxy state as one JSON object with two arrays, "previous" and "own", whose items hold
 * schema, key and value as strings. write() fills a temporary file and puts it in place with a
 * commit, while read() tells a missing file from a malformed one. An empty array is refused on
 * reading, so a state needs at least one value on each side to come back.
 */
#include "linux/SystemProxyStateFile.h"

#include "AppError.h"
#include "PrivateFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace platform::linux {
namespace {

QJsonArray toJson(const std::vector<GsettingsValue>& values) {
    QJsonArray array;
    for (const GsettingsValue& v : values)
        array.append(QJsonObject{{"schema", v.schema}, {"key", v.key}, {"value", v.value}});
    return array;
}

std::vector<GsettingsValue> fromJson(const QJsonValue& json, const QString& path) {
    // A missing member arrives as an undefined value, which is no array, so it fails here too.
    if (!json.isArray() || json.toArray().isEmpty())
        throw engine::AppError(QStringLiteral("The proxy state file is not valid: ") + path);
    std::vector<GsettingsValue> values;
    for (const QJsonValue& item : json.toArray()) {
        // An item that is no object turns into an empty one and fails the string checks; one bad
        // item rejects the whole file.
        const QJsonObject o = item.toObject();
        if (!o.value("schema").isString() || !o.value("key").isString() || !o.value("value").isString())
            throw engine::AppError(QStringLiteral("The proxy state file is not valid: ") + path);
        values.push_back({o.value("schema").toString(), o.value("key").toString(), o.value("value").toString()});
    }
    return values;
}

} // namespace

SystemProxyStateFile::SystemProxyStateFile(QString path) : m_path(std::move(path)) {}

void SystemProxyStateFile::write(const SystemProxyState& state) const {
    const QJsonObject json{{"previous", toJson(state.previous)}, {"own", toJson(state.own)}};
    // QSaveFile would write through a link to wherever it points.
    engine::refuseSymbolicLink(m_path);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw engine::AppError(QStringLiteral("Cannot write ") + m_path + QStringLiteral(": ") + file.errorString());
    // Done before commit(), so the permissions are set by the time the file gets its final name.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    // QSaveFile remembers a failed write, so an error of the write() above is reported here.
    if (!file.commit())
        throw engine::AppError(QStringLiteral("Cannot write ") + m_path + QStringLiteral(": ") + file.errorString());
}

std::optional<SystemProxyState> SystemProxyStateFile::read() const {
    QFile file(m_path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw engine::AppError(QStringLiteral("Cannot read ") + m_path + QStringLiteral(": ") + file.errorString());
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Broken JSON gives a null document, so it ends here like a top-level array does.
    if (!document.isObject()) throw engine::AppError(QStringLiteral("The proxy state file is not valid: ") + m_path);
    const QJsonObject json = document.object();
    return SystemProxyState{fromJson(json.value("previous"), m_path), fromJson(json.value("own"), m_path)};
}

void SystemProxyStateFile::remove() const { QFile::remove(m_path); }

} // namespace platform::linux
