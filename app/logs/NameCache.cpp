/*
 * Keeps a list in order of use and a hash from tag to list node, so lookup, reordering and
 * eviction need no walk through the list.
 */
#include "NameCache.h"

namespace logs {

std::optional<QString> NameCache::find(const QString& tag) {
    const auto found = m_index.constFind(tag);
    if (found == m_index.cend()) return std::nullopt;
    // splice relinks the node without copying it, so the iterators in the index stay valid.
    m_order.splice(m_order.begin(), m_order, *found);
    return m_order.front().second;
}

void NameCache::insert(const QString& tag, const QString& name) {
    if (const auto found = m_index.constFind(tag); found != m_index.cend()) {
        (*found)->second = name;
        m_order.splice(m_order.begin(), m_order, *found);
        return;
    }
    m_order.emplace_front(tag, name);
    m_index.insert(tag, m_order.begin());
    if (static_cast<int>(m_order.size()) > m_capacity) {
        // The key lives in the last node, so the index entry must go before the node does.
        m_index.remove(m_order.back().first);
        m_order.pop_back();
    }
}

} // namespace logs
