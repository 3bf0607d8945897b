#pragma once

#include "TableUpdate.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace db {

// The live queries of one database, each with the tables it reads. Used on the UI thread.
class LiveQueryStore {
public:
    using Id = std::uint64_t;

    Id add(std::set<QString> tables, std::function<void()> rerun);
    void remove(Id id);
    // Reruns every query that reads a table named in the updates, once per call.
    void notify(const TableUpdates& updates);
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::set<QString> tables;
        std::function<void()> rerun;
    };
    Id m_nextId = 0;
    std::map<Id, Entry> m_entries;
};

} // namespace db
