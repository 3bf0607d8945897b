/*
 * Applies changes to one selector's configuration in turn and keeps the shown copy in step with
 * the stored row. The setters build a small function that edits a configuration, and the relation
 * writers describe a row to add or remove; storedChange and relationChange queue these behind the
 * change asked before. When the turn comes, writeChanged reads the row, edits it, stores it and
 * shows it, and then the callback runs. Changes made elsewhere arrive through the watch and
 * showStored.
 */
#include "SelectorEdits.h"

#include "SelectorStore.h"

#include "Log.h"

#include <QScopeGuard>

#include <algorithm>

namespace nodes {
namespace {

// Numbers and strings are added to protobuf lists in different ways; these overloads hide that, so
// setMember can be one template.
void append(google::protobuf::RepeatedField<std::uint32_t>& list, std::uint32_t value) { list.Add(value); }
void append(google::protobuf::RepeatedPtrField<std::string>& list, const std::string& value) { *list.Add() = value; }

template <typename List, typename Value>
void setMember(List& list, const Value& value, bool present) {
    // Looking first makes repeats harmless: adding 5 to 4, 5 changes nothing, and so does removing
    // 9.
    const auto at = std::find(list.begin(), list.end(), value);
    if (present && at == list.end()) append(list, value);
    if (!present && at != list.end()) list.erase(at);
}

} // namespace

SelectorEdits::SelectorEdits(SelectorStore store, x::SelectorConfig config, SelectorChanged changed)
    : m_store(store), m_config(std::move(config)), m_changed(std::move(changed)) {
    m_watch = m_store.watchConfig(name()).subscribe(
        [this](const std::optional<x::SelectorConfig>& stored) { showStored(stored); },
        [](const engine::AppError& error) {
            engine::logError(QStringLiteral("watchSelector error: ") + error.text());
        });
}

// While a change of this view runs, what it stores shows when it is done.
void SelectorEdits::showStored(const std::optional<x::SelectorConfig>& stored) {
    // A deleted row leaves the last configuration showing. Comparing the serialized forms drops
    // notices that bring nothing new, such as the echo of this view's own write, so configChanged
    // is not emitted twice for it.
    if (!stored || m_running > 0 || stored->SerializeAsString() == m_config.SerializeAsString()) return;
    m_config = *stored;
    emit configChanged();
}

QCoro::Task<> SelectorEdits::writeChanged(const Change& change) {
    // Read when the turn comes, not when the change was asked, so edits stored meanwhile are kept.
    // Without a row the shown configuration is the base.
    std::optional<x::SelectorConfig> stored = co_await m_store.readConfig(name());
    x::SelectorConfig copy = stored ? std::move(*stored) : m_config;
    change(copy);
    co_await m_store.writeConfig(copy);
    // Reached after a successful write; a write that throws leaves the shown configuration as it
    // was.
    m_config = std::move(copy);
    emit configChanged();
}

QCoro::Task<> SelectorEdits::setAll(bool all) {
    // Named first: g++ 12 destroys a capturing lambda's temporary twice inside a co_await.
    const Change change = [all](x::SelectorConfig& c) { c.mutable_filter()->set_all(all); };
    co_await storedChange(change, SelectorChangeKind::filter);
}

QCoro::Task<> SelectorEdits::setStrategy(x::SelectorConfig::SelectingStrategy strategy) {
    const Change change = [strategy](x::SelectorConfig& c) { c.set_strategy(strategy); };
    co_await storedChange(change, SelectorChangeKind::selector);
}

QCoro::Task<> SelectorEdits::setBalanceStrategy(x::SelectorConfig::BalanceStrategy strategy) {
    const Change change = [strategy](x::SelectorConfig& c) { c.set_balancestrategy(strategy); };
    co_await storedChange(change, SelectorChangeKind::balancer);
}

QCoro::Task<> SelectorEdits::addLandHandler(std::int64_t id) {
    const auto value = static_cast<std::uint32_t>(id);
    // Appended without a lookup, unlike setMember: the chain may hold an id twice, so adding 4, 5,
    // 4 gives three entries.
    const Change change = [value](x::SelectorConfig& c) { c.add_landhandlers(value); };
    co_await storedChange(change, SelectorChangeKind::selector);
}

QCoro::Task<> SelectorEdits::removeLandHandler(std::int64_t id) {
    const auto value = static_cast<std::uint32_t>(id);
    const Change change = [value](x::SelectorConfig& c) {
        auto& chain = *c.mutable_landhandlers();
        const auto at = std::find(chain.begin(), chain.end(), value);
        // An id that is not in the chain changes nothing, yet the configuration is still written
        // and the callback still runs.
        if (at != chain.end()) chain.erase(at);
    };
    co_await storedChange(change, SelectorChangeKind::selector);
}

QCoro::Task<> SelectorEdits::saveSelectorHandlers(std::int64_t id, bool selected) {
    const RelationChange change{Relation::handler, id, {}, selected};
    co_await relationChange(change);
}

QCoro::Task<> SelectorEdits::saveSelectorGroups(QString name, bool selected) {
    const RelationChange change{Relation::group, 0, std::move(name), selected};
    co_await relationChange(change);
}

QCoro::Task<> SelectorEdits::saveSelectorSubscriptions(std::int64_t id, bool selected) {
    const RelationChange change{Relation::subscription, id, {}, selected};
    co_await relationChange(change);
}

QCoro::Task<> SelectorEdits::storedChange(Change change, SelectorChangeKind kind) {
    const auto self = shared_from_this(); // a card may close while its change runs
    // Swapping in a new promise before the first wait forms the queue: if A, B and C are asked in
    // that order, B waits for A's promise and C for B's. No co_await may come before this line, or
    // the order asked could be lost.
    const auto previous = std::exchange(m_lastTurn, std::make_shared<engine::SharedPromise<>>());
    // Its destructor fulfils the promise on an exception too, so a failed change does not block
    // the next. Locals go in reverse order: m_running drops first, then the turn passes on, and
    // self goes last, keeping the object alive for both.
    const Turn turn(m_lastTurn);
    ++m_running;
    const auto done = qScopeGuard([this] { --m_running; });
    if (previous) co_await previous->wait();
    co_await writeChanged(change);
    const x::SelectorConfig shown = m_config;
    // Still inside the turn, so the next change waits for the callback as well. If the callback
    // throws, the change is already stored and shown.
    co_await m_changed(shown, kind);
}

QCoro::Task<> SelectorEdits::relationChange(RelationChange change) {
    const auto self = shared_from_this();
    const auto previous = std::exchange(m_lastTurn, std::make_shared<engine::SharedPromise<>>());
    const Turn turn(m_lastTurn);
    ++m_running;
    const auto done = qScopeGuard([this] { --m_running; });
    if (previous) co_await previous->wait();
    const QString tag = name();
    Change apply;
    switch (change.relation) {
    case Relation::handler: {
        // The relation row is written before the list; if this throws, the configuration is
        // neither written nor shown. The other two cases keep the same order.
        co_await m_store.setHandlerRelation(tag, change.id, change.selected);
        apply = [change](x::SelectorConfig& c) {
            setMember(*c.mutable_filter()->mutable_handlerids(), static_cast<std::uint32_t>(change.id),
                      change.selected);
        };
        break;
    }
    case Relation::group: {
        co_await m_store.setGroupRelation(tag, change.group, change.selected);
        apply = [change](x::SelectorConfig& c) {
            setMember(*c.mutable_filter()->mutable_grouptags(), change.group.toStdString(), change.selected);
        };
        break;
    }
    case Relation::subscription: {
        co_await m_store.setSubscriptionRelation(tag, change.id, change.selected);
        apply = [change](x::SelectorConfig& c) {
            setMember(*c.mutable_filter()->mutable_subids(), static_cast<std::uint32_t>(change.id), change.selected);
        };
        break;
    }
    }
    // The row keeps the filter the relations make, so every view of it reads the same.
    co_await writeChanged(apply);
    const x::SelectorConfig shown = m_config;
    co_await m_changed(shown, SelectorChangeKind::filter);
}

} // namespace nodes
