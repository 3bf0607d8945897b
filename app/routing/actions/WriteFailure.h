#pragma once

#include <QString>

#include <exception>

namespace core {
class MessageHost;
}

namespace settings {
class AppLocalizations;
}

namespace routing {

// How the routing actions report a failed write: logged as "<operation> error" with its text,
// and shown; a clash with a unique name (2067, or 1555 where the name is the key) is shown as the
// screen's same-name message.
using SameNameText = QString (*)(const settings::AppLocalizations&);
void reportWriteFailure(const QString& operation, const std::exception& error, core::MessageHost& messages,
                        SameNameText sameName = nullptr);

} // namespace routing
