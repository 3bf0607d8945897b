/*
 * Keeps the state of one set page in step with the stored sets. load replaces the page's lists
 * with those the actions return; the save and delete methods await the matching action and, if it
 * returns true, edit a copy of the state and publish it. The selection is held by name, so a
 * rename, a delete or a reload has to carry it along or choose another.
 */
#include "SetPageModel.h"

#include "SetActions.h"
#include "SetResults.h"

#include "AppError.h"

#include <algorithm>
#include <utility>

namespace routing {

namespace {

// Appends the set, or puts it in place of the one stored under oldName.
template <typename Row>
void putInList(QList<Row>& list, const std::optional<QString>& oldName, Row row) {
    if (oldName) {
        const auto found = std::find_if(list.begin(), list.end(), [&](const Row& r) { return r.name == *oldName; });
        if (found != list.end()) {
            *found = std::move(row);
            return;
        }
    }
    // Also reached when oldName is no longer listed, so a written set still shows. Renaming b to d
    // in a, b, c takes the branch above and gives a, d, c.
    list.push_back(std::move(row));
}

template <typename Row>
void removeFromList(QList<Row>& list, const QString& name) {
    list.removeIf([&](const Row& row) { return row.name == name; });
}

template <typename Row>
QStringList namesOf(const QList<Row>& list) {
    QStringList names;
    for (const Row& row : list) names << row.name;
    return names;
}

} // namespace

SetPageModel::SetPageModel(SetPage page, SetActions& actions) : m_page(page), m_actions(actions) {}

// load, select and deleteSet all ask here, so they agree on what can be selected. Large sets are
// left out.
QStringList SetPageModel::selectableNames(const SetPageState& state) const {
    switch (m_page) {
    case SetPage::domain: return namesOf(state.domainSets.small);
    case SetPage::ip: return namesOf(state.ipSets.small);
    case SetPage::app: return namesOf(state.appSets);
    }
    return {};
}

QCoro::Task<> SetPageModel::load() {
    const std::weak_ptr<int> alive = m_alive;
    const std::uint64_t ticket = m_loads.next();
    // The earlier lists stay on show while the new ones are read; only the flag and the old error
    // change.
    SetPageState loading = m_state;
    loading.isLoading = true;
    loading.error.clear();
    publish(std::move(loading));
    SetPageState loaded = m_state;
    QString error;
    // A throw skips the assignment, so after a failed load `loaded` still holds the earlier lists
    // and gains the error text.
    try {
        switch (m_page) {
        case SetPage::domain: loaded.domainSets = co_await m_actions.loadDomainSets(); break;
        case SetPage::ip: loaded.ipSets = co_await m_actions.loadIpSets(); break;
        case SetPage::app: loaded.appSets = co_await m_actions.loadAppSets(); break;
        }
    } catch (const std::exception& e) {
        error = engine::errorText(e);
    }
    // alive comes first in the test because m_loads belongs to the model.
    if (alive.expired() || !m_loads.isCurrent(ticket)) co_return;  // a newer load shows its own rows
    loaded.isLoading = false;
    loaded.error = error;
    const QStringList names = selectableNames(loaded);
    // A reload keeps the selected name while it is listed. With b selected, reading a, c selects
    // a; reading an empty list selects none.
    if (!loaded.selected || !names.contains(*loaded.selected))
        loaded.selected = names.isEmpty() ? std::nullopt : std::optional<QString>(names.front());
    // Writes made while the load ran are in the rows it read or come after them.
    publish(std::move(loaded));
}

void SetPageModel::select(QString name) {
    // A name that is not selectable, such as one only a large set bears, leaves the selection
    // alone.
    if (!selectableNames(m_state).contains(name)) return;
    SetPageState next = m_state;
    next.selected = std::move(name);
    publish(std::move(next));
}

QCoro::Task<bool> SetPageModel::saveSmallDomainSet(std::optional<QString> oldName, db::AtomicDomainSet result) {
    const std::weak_ptr<int> alive = m_alive;
    // result is passed without a move because the list needs it below.
    const bool written = co_await m_actions.saveSmallDomainSet(m_state.domainSets, oldName, result);
    if (!written) co_return false;
    // The write went through although the page is gone, so the caller still gets true.
    if (alive.expired()) co_return true;
    // Copied after the wait, so a selection or another write made meanwhile is kept.
    SetPageState next = m_state;
    // A rename takes the selection with it. The test of oldName matters: two empty optionals
    // compare equal, so without it a new set would be selected whenever nothing is. The name is
    // read before result is moved into the list.
    if (oldName && next.selected == oldName) next.selected = result.name;
    putInList(next.domainSets.small, oldName, std::move(result));
    publish(std::move(next));
    co_return true;
}

QCoro::Task<bool> SetPageModel::saveLargeDomainSet(std::optional<QString> oldName, x::GreatDomainSetConfig result) {
    const std::weak_ptr<int> alive = m_alive;
    const bool written = co_await m_actions.saveLargeDomainSet(m_state.domainSets, oldName, result);
    if (!written) co_return false;
    if (alive.expired()) co_return true;
    SetPageState next = m_state;
    // The selection names a small set, so renaming a large one does not touch it.
    putInList(next.domainSets.large, oldName, greatDomainSetRow(result));
    publish(std::move(next));
    co_return true;
}

QCoro::Task<bool> SetPageModel::saveSmallIpSet(std::optional<QString> oldName, db::AtomicIpSet result) {
    const std::weak_ptr<int> alive = m_alive;
    const bool written = co_await m_actions.saveSmallIpSet(m_state.ipSets, oldName, result);
    if (!written) co_return false;
    if (alive.expired()) co_return true;
    SetPageState next = m_state;
    if (oldName && next.selected == oldName) next.selected = result.name;
    // The table keeps the stored inverse flag; so does the list.
    if (oldName) {
        // Looked up under the old name and before putInList overwrites that row. A new set keeps
        // the flag it came with.
        for (const db::AtomicIpSet& stored : next.ipSets.small)
            if (stored.name == *oldName) result.inverse = stored.inverse;
    }
    putInList(next.ipSets.small, oldName, std::move(result));
    publish(std::move(next));
    co_return true;
}

QCoro::Task<bool> SetPageModel::saveLargeIpSet(std::optional<QString> oldName, x::GreatIPSetConfig result) {
    const std::weak_ptr<int> alive = m_alive;
    const bool written = co_await m_actions.saveLargeIpSet(m_state.ipSets, oldName, result);
    if (!written) co_return false;
    if (alive.expired()) co_return true;
    SetPageState next = m_state;
    // putInList finds rows by their own name, so the config's name is repeated beside it.
    putInList(next.ipSets.large, oldName, db::GreatIpSet{QString::fromStdString(result.name()), result});
    publish(std::move(next));
    co_return true;
}

QCoro::Task<bool> SetPageModel::saveAppSet(std::optional<QString> oldName, QString name) {
    const std::weak_ptr<int> alive = m_alive;
    const bool written = co_await m_actions.saveAppSet(m_state.appSets, oldName, name);
    if (!written) co_return false;
    if (alive.expired()) co_return true;
    SetPageState next = m_state;
    if (oldName && next.selected == oldName) next.selected = name;
    putInList(next.appSets, oldName, db::AppSet{name});
    publish(std::move(next));
    co_return true;
}

QCoro::Task<bool> SetPageModel::deleteSet(SetKind kind, QString name) {
    const std::weak_ptr<int> alive = m_alive;
    const bool written = co_await m_actions.deleteSet(kind, name);
    if (!written) co_return false;
    if (alive.expired()) co_return true;
    SetPageState next = m_state;
    switch (kind) {
    case SetKind::smallDomain: removeFromList(next.domainSets.small, name); break;
    case SetKind::largeDomain: removeFromList(next.domainSets.large, name); break;
    case SetKind::smallIp: removeFromList(next.ipSets.small, name); break;
    case SetKind::largeIp: removeFromList(next.ipSets.large, name); break;
    case SetKind::app: removeFromList(next.appSets, name); break;
    }
    if (next.selected == name) {
        // Taken after the removal, so a deleted small set cannot be chosen again: with b selected,
        // deleting b from a, b, c selects a.
        const QStringList names = selectableNames(next);
        next.selected = names.isEmpty() ? std::nullopt : std::optional<QString>(names.front());
    }
    publish(std::move(next));
    co_return true;
}

void SetPageModel::publish(SetPageState next) {
    if (next == m_state) return;
    // Stored before the push, so a subscriber that calls state() sees the value it was sent.
    m_state = std::move(next);
    m_states.push(m_state);
}

} // namespace routing
