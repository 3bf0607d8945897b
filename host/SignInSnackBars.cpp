#include "SignInSnackBars.h"

#include "AccountErrors.h"
#include "LanguageController.h"
#include "SnackBarQueue.h"

namespace host {

namespace {
settings::AppLocalizations textsOf(const settings::LanguageController* language) {
    return settings::AppLocalizations(language ? language->language() : settings::Language::en);
}
} // namespace

void SignInSnackBars::signedInFromLink() {
    m_snackBars.showSnackBar(textsOf(m_language).text(QStringLiteral("登录成功"), QStringLiteral("Login Success")));
}

void SignInSnackBars::signInFromLinkFailed(const engine::AppError& error) {
    const settings::AppLocalizations texts = textsOf(m_language);
    m_snackBars.showSnackBar(texts.text(QStringLiteral("登录失败："), QStringLiteral("Sign-in failed: ")) +
                             shell::accountErrorText(error, texts));
}

} // namespace host
