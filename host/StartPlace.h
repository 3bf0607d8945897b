#pragma once

#include "StartFailure.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace host {

// Why the session's folders cannot hold a run: the reason for the log and what to do, in both
// languages.
struct UnusableStartPlace {
    QString reason;
    shell::StartAdvice advice;
};

// None when the folders can hold a run. home is HOME's bytes as the process got them (a path
// that is no UTF-8 text would be read as another folder, with an empty profile);
// instanceSocket is the path the single-instance socket takes.
std::optional<UnusableStartPlace> unusableStartPlace(const QByteArray& home, const QString& instanceSocket);

} // namespace host
