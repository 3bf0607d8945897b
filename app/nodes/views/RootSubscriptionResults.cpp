#include "RootSubscriptionResults.h"

#include "FailureDetailDialog.h"
#include "SubscriptionRequests.h"

#include "HeapTrim.h"
#include "LanguageController.h"
#include "SnackBarQueue.h"

namespace nodes {
namespace {

// What the failure detail shows, held while its snack bar can open it. Millions of failed lines
// leave the allocator that much free memory when they go: it is handed back then.
struct HeldFailures {
    SubscriptionFailures failures;
    HeldFailures() = default;
    HeldFailures(const HeldFailures&) = delete;
    HeldFailures& operator=(const HeldFailures&) = delete;
    ~HeldFailures() {
        const bool large = failures.nodes.size() >= SubscriptionRequests::kLargeReply;
        failures = {};
        if (large) engine::returnFreedHeapToSystem();
    }
};

} // namespace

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
    auto held = std::make_shared<HeldFailures>();
    held->failures = std::move(failures);
    auto open = [window, &language, held = std::shared_ptr<const HeldFailures>(std::move(held))] {
        if (window) showFailureDetailDialog(*window, held->failures, language.localizations());
    };
    m_snackBars.showSnackBar(text, duration,
                             settings::SnackBarAction{actionLabel, std::make_shared<const std::function<void()>>(open)});
}

void RootSubscriptionResults::showMessage(const QString& text) { m_snackBars.showSnackBar(text); }

} // namespace nodes
