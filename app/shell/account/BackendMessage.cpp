/*
 * Reads a JSON error body field by field; a body that is not a JSON object parses to an empty
 * object and so gives an empty text.
 */
#include "BackendMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace account {

QString backendMessageOf(const QByteArray& body) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (const char* field : {"msg", "message", "error_description", "error"}) {
        const QJsonValue value = object.value(QLatin1String(field));
        if (value.isString() && !value.toString().isEmpty()) return value.toString();
    }
    return {};
}

} // namespace account
