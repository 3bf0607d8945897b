/*
 * Holds the custom route modes and the chosen one as a single state value and pushes a copy to
 * subscribers on each change. A change is made on a copy of the current state and handed to
 * publish, which drops it if nothing differs. Reads and writes wait on the actions object, and the
 * model may be destroyed meanwhile, so those methods keep a weak pointer to m_alive and test it
 * before touching a member again. Added, removed and edited rows appear after their write has
 * succeeded.
 */
#include "RouteModeListModel.h"

#include "RouteModeActions.h"

#include "AppError.h"
#include "MessageBytes.h"

#include <algorithm>
#include <utility>

namespace routing {

// The four-iterator form of std::equal also compares lengths, and the order of rows counts.
bool RouteModeListState::operator==(const RouteModeListState& other) const {
    const auto sameRow = [](const db::CustomRouteMode& a, const db::CustomRouteMode& b) {
        return a.id == b.id && a.name == b.name && core_api::messagesEqual(a.routerConfig, b.routerConfig) &&
               core_api::messagesEqual(a.dnsRules, b.dnsRules);
    };
    return chosen == other.chosen && isLoading == other.isLoading && error == other.error &&
           std::equal(customModes.begin(), customModes.end(), other.customModes.begin(), other.customModes.end(),
                      sameRow);
}

RouteModeListModel::RouteModeListModel(RouteModeActions& actions) : m_actions(actions) {}

QCoro::Task<> RouteModeListModel::load() {
    const std::weak_ptr<int> alive = m_alive;
    const std::uint64_t ticket = m_loads.next();
    // The old rows stay in the loading state, so the list does not go blank during a read.
    RouteModeListState loading = m_state;
    loading.isLoading = true;
    loading.error.clear();
    publish(std::move(loading));
    QList<db::CustomRouteMode> rows;
    QString error;
    try {
        rows = co_await m_actions.loadAll();
    } catch (const std::exception& e) {
        error = engine::errorText(e);
    }
    // The lifetime test comes first because m_loads is itself a member and is gone with the model.
    if (alive.expired() || !m_loads.isCurrent(ticket)) co_return;
    // Copied again after the wait, so a choice or an added row published meanwhile is kept as the
    // base. After a failed read the rows are empty and the error is set.
    RouteModeListState next = m_state;
    next.isLoading = false;
    next.error = error;
    next.customModes = std::move(rows);
    publish(std::move(next));
}

void RouteModeListModel::choose(ChosenRouteMode mode) {
    RouteModeListState next = m_state;
    next.chosen = mode;
    publish(std::move(next));
}

QCoro::Task<> RouteModeListModel::add(std::optional<NewRouteModeChoice> choice) {
    const std::weak_ptr<int> alive = m_alive;
    const std::optional<db::CustomRouteMode> row = co_await m_actions.add(std::move(choice));
    if (alive.expired() || !row) co_return;
    RouteModeListState next = m_state;
    next.customModes.push_back(*row);
    publish(std::move(next));
}

QCoro::Task<> RouteModeListModel::remove(std::int64_t id) {
    const auto found = std::find_if(m_state.customModes.begin(), m_state.customModes.end(),
                                    [id](const db::CustomRouteMode& row) { return row.id == id; });
    if (found == m_state.customModes.end()) co_return;
    // Copied out, since the iterator would not survive a publish during the wait.
    const db::CustomRouteMode row = *found;
    const std::weak_ptr<int> alive = m_alive;
    const bool removed = co_await m_actions.remove(row);
    if (alive.expired() || !removed) co_return;
    RouteModeListState next = m_state;
    next.customModes.removeIf([id](const db::CustomRouteMode& r) { return r.id == id; });
    next.chosen = settings::DefaultRouteMode::black;
    publish(std::move(next));
}

QCoro::Task<> RouteModeListModel::save(db::CustomRouteMode edited) {
    const std::weak_ptr<int> alive = m_alive;
    const bool saved = co_await m_actions.save(edited);
    if (alive.expired()) co_return;
    if (saved) {
        RouteModeListState next = m_state;
        replaceRow(next, edited);
        publish(std::move(next));
        co_return;
    }
    // The table kept the old rules: show those, not the edit that did not land.
    const std::optional<db::CustomRouteMode> stored = co_await m_actions.reload(edited.id);
    if (alive.expired()) co_return;
    RouteModeListState next = m_state;
    // With no stored row to show, the entry leaves the list.
    if (stored) replaceRow(next, *stored);
    else next.customModes.removeIf([&](const db::CustomRouteMode& r) { return r.id == edited.id; });
    publish(std::move(next));
}

// An id that is not in the list changes nothing.
void RouteModeListModel::replaceRow(RouteModeListState& state, const db::CustomRouteMode& row) const {
    for (db::CustomRouteMode& stored : state.customModes)
        if (stored.id == row.id) stored = row;
}

void RouteModeListModel::publish(RouteModeListState next) {
    if (next == m_state) return;
    // Stored before the push, so a subscriber that asks for the state gets the new one.
    m_state = std::move(next);
    m_states.push(m_state);
}

} // namespace routing
