#pragma once

#include <QString>

#include <variant>

namespace logs {

// One event per thing the user does on the log page, and the controller's own two.
struct ConnectionLogInitialized {};
struct UserLogSubscribeRequested {};
struct LogEnabledChanged {
    bool enabled;
};
struct ShowDirectToggled {};
struct ShowProxyToggled {};
struct ShowRejectToggled {};
struct ProblemsOnlyToggled {};
struct LogSearchChanged {
    QString text;
};
struct ShowAppChanged {
    bool show;
};
struct ShowHandlerChanged {
    bool show;
};

using ConnectionLogEvent =
    std::variant<ConnectionLogInitialized, UserLogSubscribeRequested, LogEnabledChanged, ShowDirectToggled,
                 ShowProxyToggled, ShowRejectToggled, ProblemsOnlyToggled, LogSearchChanged, ShowAppChanged,
                 ShowHandlerChanged>;

} // namespace logs
