/*
 * Links table changes to the callbacks that depend on them: add files a callback under its tables,
 * and notify runs those whose tables appear in the updates.
 */
#include "LiveQueryStore.h"

#include <vector>

namespace db {

LiveQueryStore::Id LiveQueryStore::add(std::set<QString> tables, std::function<void()> rerun) {
    // Ids start at 1 and are not reused, so a late remove cannot hit a newer query.
    const Id id = ++m_nextId;
    m_entries.emplace(id, Entry{std::move(tables), std::move(rerun)});
    return id;
}

void LiveQueryStore::remove(Id id) { m_entries.erase(id); }

void LiveQueryStore::notify(const TableUpdates& updates) {
    std::set<QString> changed;
    for (const auto& update : updates) changed.insert(update.table);
    // Collected first: a rerun may add or remove queries.
    std::vector<std::function<void()>> due;
    for (const auto& [id, entry] : m_entries) {
        for (const auto& table : entry.tables) {
            if (changed.contains(table)) {
                due.push_back(entry.rerun);
                // Stops a query on two changed tables from being queued twice.
                break;
            }
        }
    }
    for (const auto& rerun : due) rerun();
}

} // namespace db
