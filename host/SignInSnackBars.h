#pragma once

#include "SignInNotices.h"

namespace settings {
class LanguageController;
class SnackBarQueue;
} // namespace settings

namespace host {

// The outcome of a sign-in through the browser, as a short message in the current language.
class SignInSnackBars final : public account::SignInNotices {
public:
    explicit SignInSnackBars(settings::SnackBarQueue& snackBars) : m_snackBars(snackBars) {}
    // None until the settings store exists: English.
    void setLanguage(const settings::LanguageController* language) { m_language = language; }

    void signedInFromLink() override;
    void signInFromLinkFailed(const engine::AppError& error) override;

private:
    settings::SnackBarQueue& m_snackBars;
    const settings::LanguageController* m_language = nullptr;
};

} // namespace host
