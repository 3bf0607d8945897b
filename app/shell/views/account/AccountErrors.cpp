#include "AccountErrors.h"

#include "FailureText.h"

#include "AuthService.h"

namespace shell {

QString accountErrorText(const engine::AppError& error, const settings::AppLocalizations& texts) {
    if (error.codeName() == QLatin1String(account::kNoSecureStoreCode))
        return texts.text(QStringLiteral("无法保存登录状态：系统的密钥服务不可用，未保存任何内容。"),
                          QStringLiteral("Cannot keep the session: the system's secret service is not available. "
                                         "Nothing was stored."));
    if (error.text() == QLatin1String("Log out failed")) return texts.text(QStringLiteral("登出失败"), error.text());
    return settings::failureMessage(texts, QString(), error.text(), error.code());
}

QString signInUnavailableText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("此安装未配置登录服务，无法登录。"),
                      QStringLiteral("Sign-in is unavailable: this installation has no sign-in service configured."));
}

} // namespace shell
