#pragma once

#include <QString>

namespace platform {
class UrlSchemeRegistrar;
}

namespace shell {

// Makes ombrix links open this program, for the current user. Skipped when elevated, so the
// user's links never start an elevated program. A failure is logged and left for the next start.
// Answers whether the scheme was registered.
bool registerUrlScheme(platform::UrlSchemeRegistrar& registrar, const QString& executablePath,
                       bool runningAsAdministrator);

} // namespace shell
