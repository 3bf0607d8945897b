#pragma once

#include "SubscriptionResults.h"

#include <QPointer>
#include <QWidget>

namespace settings {
class LanguageController;
class SnackBarQueue;
} // namespace settings

namespace nodes {

// The subscription updater's results on the root view's snack bars, in the language the user
// reads; the failure detail opens over the window once it is known.
class RootSubscriptionResults final : public SubscriptionResults {
public:
    RootSubscriptionResults(settings::SnackBarQueue& snackBars, const settings::LanguageController& language);

    void setWindow(QWidget& window) { m_window = &window; }

    std::optional<settings::AppLocalizations> localizations() const override;
    void showResult(const QString& text, const QString& actionLabel, SubscriptionFailures failures,
                    std::chrono::milliseconds duration) override;
    void showMessage(const QString& text) override;

private:
    QPointer<QWidget> m_window;
    settings::SnackBarQueue& m_snackBars;
    const settings::LanguageController& m_language;
};

} // namespace nodes
