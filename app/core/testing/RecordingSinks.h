#pragma once

#include "CoreEventSinks.h"
#include "MessageHost.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

namespace core::testing {

// Records every message; shows nothing while hasRoot is false, as before the root view exists.
class RecordingMessageHost final : public MessageHost {
public:
    std::optional<settings::AppLocalizations> localizations() const override {
        if (!hasRoot) return std::nullopt;
        return settings::AppLocalizations(language);
    }
    void showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration) override {
        shown << text;
        durations.push_back(duration);
    }
    void showCommand(const QString& text, const QString& command) override {
        shown << text;
        durations.push_back(std::nullopt);
        commands << command;
    }

    bool hasRoot = true;
    settings::Language language = settings::Language::en;
    QStringList shown;
    std::vector<std::optional<std::chrono::milliseconds>> durations;
    // The commands of the shown advice, in order.
    QStringList commands;
};

class FakeSubscriptionUpdates final : public SubscriptionUpdates {
public:
    engine::Subscription listen(std::function<void()> listener) override {
        listeners.push_back(std::move(listener));
        return engine::Subscription([this] { listeners.clear(); });
    }
    void notifySubscriptionsChanged() override { ++changedNotices; }
    // What the updater does after an update of its own.
    void announceUpdate() {
        for (const auto& listener : listeners) listener();
    }

    std::vector<std::function<void()>> listeners;
    int changedNotices = 0;
};

class RecordingHandlerErrors final : public HandlerErrors {
public:
    QCoro::Task<std::optional<std::int64_t>> onHandlerError(x::clientgrpc::HandlerError error) override {
        errors << QString::fromStdString(error.tag() + ": " + error.error());
        co_return changedNode;
    }
    QStringList errors;
    std::optional<std::int64_t> changedNode{};
};

class RecordingNodeReloader final : public NodeReloader {
public:
    void reloadNode(std::int64_t id) override { reloaded << id; }
    QList<std::int64_t> reloaded;
};

} // namespace core::testing
