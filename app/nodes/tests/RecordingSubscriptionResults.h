/*
 * Keeps the results and messages it is given in two lists, in the order of the calls, so that
 * tests can check what the user would have seen.
 */
#pragma once

#include "SubscriptionResults.h"

#include <QStringList>

#include <vector>

namespace nodes::testing {

// Records what the updater shows; shows nothing while hasRoot is false.
class RecordingSubscriptionResults final : public SubscriptionResults {
public:
    struct Result {
        QString text;
        QString actionLabel;
        SubscriptionFailures failures;
        std::chrono::milliseconds duration{0};
    };

    std::optional<settings::AppLocalizations> localizations() const override {
        // The missing root is told here and nowhere else: showResult and showMessage record
        // regardless, so an empty list proves that the caller held back by itself.
        if (!hasRoot) return std::nullopt;
        return settings::AppLocalizations(language);
    }
    void showResult(const QString& text, const QString& actionLabel, SubscriptionFailures failures,
                    std::chrono::milliseconds duration) override {
        results.push_back({text, actionLabel, std::move(failures), duration});
    }
    void showMessage(const QString& text) override { messages << text; }

    bool hasRoot = true;
    settings::Language language = settings::Language::en;
    std::vector<Result> results;
    QStringList messages;
};

} // namespace nodes::testing
