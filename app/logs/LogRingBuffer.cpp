/*
 * Keeps the newest log items in a fixed ring of slots. Callers use logical indexes, oldest first,
 * and slotOf maps them to slots from m_head, which moves only when an append overwrites the oldest
 * item.
 */
#include "LogRingBuffer.h"

namespace logs {

bool LogRingBufferIterator::moveNext() {
    if (m_position + 1 >= m_buffer.length()) return false;
    ++m_position;
    return true;
}

// Valid only after moveNext has returned true: at the starting position of -1, at() gives null and
// this would dereference it.
const ConnectionLogItem& LogRingBufferIterator::current() const { return *m_buffer.at(m_position); }

LogRingBuffer::LogRingBuffer() : m_slots(std::make_unique<std::array<std::optional<ConnectionLogItem>, kCapacity>>()) {}

LogRingBuffer::LogRingBuffer(const QList<ConnectionLogItem>& items) : LogRingBuffer() {
    for (const ConnectionLogItem& item : items) {
        if (m_length == kCapacity) break;
        (*m_slots)[static_cast<std::size_t>(m_length++)] = item;
    }
}

const ConnectionLogItem* LogRingBuffer::at(int index) const {
    if (index < 0 || index >= m_length) return nullptr;
    return &*(*m_slots)[static_cast<std::size_t>(slotOf(index))];
}

void LogRingBuffer::set(int index, ConnectionLogItem item) {
    if (index < 0 || index >= m_length) return;
    (*m_slots)[static_cast<std::size_t>(slotOf(index))] = std::move(item);
}

void LogRingBuffer::append(ConnectionLogItem item) {
    if (m_length < kCapacity) {
        (*m_slots)[static_cast<std::size_t>(slotOf(m_length))] = std::move(item);
        ++m_length;
        return;
    }
    (*m_slots)[static_cast<std::size_t>(m_head)] = std::move(item);
    // The slot just written held the oldest item, so the next one becomes index 0. With m_head at
    // 999 it wraps to 0.
    m_head = (m_head + 1) % kCapacity;
}

void LogRingBuffer::clear() {
    // Resetting the slots frees the items' strings now rather than when later appends overwrite
    // them.
    for (auto& slot : *m_slots) slot.reset();
    m_head = 0;
    m_length = 0;
}

int LogRingBuffer::lastIndexWhere(const std::function<bool(const ConnectionLogItem&)>& test) const {
    for (int index = m_length - 1; index >= 0; --index)
        if (test(*at(index))) return index;
    return -1;
}

QList<ConnectionLogItem> LogRingBuffer::items() const {
    QList<ConnectionLogItem> out;
    out.reserve(m_length);
    for (const ConnectionLogItem& item : *this) out.push_back(item);
    return out;
}

} // namespace logs
