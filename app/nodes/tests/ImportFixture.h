#pragma once

#include "NodeImport.h"
#include "NodesFixture.h"

#include <deque>
#include <utility>
#include <vector>

namespace nodes::testing {

inline const settings::AppLocalizations kEnglish(settings::Language::en);

// The root view as the import sees it: messages and results recorded, prompts answered from a
// list (none once it runs out, as a cancel).
class RecordingImportFeedback final : public ImportFeedback {
public:
    std::optional<settings::AppLocalizations> localizations() const override {
        return settings::AppLocalizations(language);
    }
    void showMessage(const QString& text, std::chrono::milliseconds duration) override {
        messages << text;
        durations.push_back(duration);
    }
    void showResult(const QString& text, const QString& actionLabel, QStringList lines,
                    std::chrono::milliseconds) override {
        results << text;
        actions << actionLabel;
        failedLines = std::move(lines);
    }
    void showProgress(const QString& text, std::chrono::milliseconds duration) override {
        showMessage(text, duration);
    }
    void dismissMessage() override { ++dismissals; }
    QCoro::Task<std::optional<QString>> promptText(QString title) override {
        prompts << title;
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }

    settings::Language language = settings::Language::en;
    std::deque<std::optional<QString>> answers;
    QStringList prompts;
    QStringList messages;
    std::vector<std::chrono::milliseconds> durations;
    QStringList results;
    QStringList actions;
    QStringList failedLines;
    int dismissals = 0;
};

class RecordingSubscriptionSink final : public SubscriptionSink {
public:
    void addSubscription(const QString& name, const QString& link) override { added.emplace_back(name, link); }
    std::vector<std::pair<QString, QString>> added;
};

// The node list over the development core, with the import's feedback and subscription sink.
class ImportFixture : public NodesFixture {
protected:
    ImportServices services() {
        return ImportServices{controller(), subscriptions, *m_repository, m_stack->apiClient(), feedback};
    }
    void import(const QString& text);
    // Nodes stored in the group, by name.
    QStringList namesInGroup(const QString& group);
    std::int64_t groupCount();
    int decodeCalls();

    RecordingImportFeedback feedback;
    RecordingSubscriptionSink subscriptions;
};

} // namespace nodes::testing
