#include "UrlSchemeRegistration.h"

#include "DeepLink.h"

#include "Log.h"
#include "UrlSchemeRegistrar.h"

namespace shell {

bool registerUrlScheme(platform::UrlSchemeRegistrar& registrar, const QString& executablePath,
                       bool runningAsAdministrator) {
    if (runningAsAdministrator) return false;
    try {
        registrar.registerScheme(QString::fromLatin1(kUrlScheme), executablePath);
        return true;
    } catch (const std::exception& e) {
        engine::logError(QStringLiteral("registerUrlScheme error"), e);
    }
    return false;
}

} // namespace shell
