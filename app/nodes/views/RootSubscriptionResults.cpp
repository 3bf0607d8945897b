#include "RootSubscriptionResults.h"

#include "FailureDetailDialog.h"

#include "LanguageController.h"
#include "SnackBarQueue.h"

namespace nodes {

RootSubscriptionResults::RootSubscriptionResults(settings::SnackBarQueue& snackBars,
                                                 const settings::LanguageController& language)
    : m_snackBars(snackBars), m_language(language) {}

std::optional<settings::AppLocalizations> RootSubscriptionResults::localizations() const {
    if (!m_snackBars.hasHost()) return std::nullopt;
    return m_language.localizations();
}

void RootSubscriptionResults::showResult(const QString& text, const QString& actionLabel, SubscriptionFailures failures,
                                         std::chrono::milliseconds duration) {
    QPointer<QWidget> window = m_window;
    const settings::LanguageController& language = m_language;
    // The dialog speaks the language of the moment it opens.
    auto open = [window, &language, failures = std::move(failures)] {
        if (window) showFailureDetailDialog(*window, failures, language.localizations());
    };
    m_snackBars.showSnackBar(text, duration,
                             settings::SnackBarAction{actionLabel, std::make_shared<const std::function<void()>>(open)});
}

void RootSubscriptionResults::showMessage(const QString& text) { m_snackBars.showSnackBar(text); }

} // namespace nodes
