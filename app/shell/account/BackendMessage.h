#pragma once

#include <QByteArray>
#include <QString>

namespace account {

// The message of a failed answer of the back end: the first non-empty text of "msg",
// "message", "error_description" or "error" in its JSON body (each service names it
// differently); empty when the body holds none.
QString backendMessageOf(const QByteArray& body);

} // namespace account
