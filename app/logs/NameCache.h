#pragma once

#include <QHash>
#include <QString>

#include <list>
#include <optional>
#include <utility>

namespace logs {

// Display names by tag, at most `capacity` of them: a new name beyond that pushes out the one
// least recently read or written.
class NameCache {
public:
    explicit NameCache(int capacity) : m_capacity(capacity) {}

    // Counts as a use.
    std::optional<QString> find(const QString& tag);
    void insert(const QString& tag, const QString& name);
    int size() const { return static_cast<int>(m_order.size()); }

private:
    using Entry = std::pair<QString, QString>;
    int m_capacity;
    std::list<Entry> m_order;  // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace logs
