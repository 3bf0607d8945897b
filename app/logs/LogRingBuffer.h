#pragma once

#include "LogItems.h"

#include <QList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace logs {

class LogRingBuffer;

// Visits a buffer oldest first: the position starts before the first item; moveNext answers
// true while there is a next item and stays put after the last.
class LogRingBufferIterator {
public:
    explicit LogRingBufferIterator(const LogRingBuffer& buffer) : m_buffer(buffer) {}
    bool moveNext();
    const ConnectionLogItem& current() const;
    int position() const { return m_position; }

private:
    const LogRingBuffer& m_buffer;
    int m_position = -1;
};

// The log's items in 1000 fixed slots: once full, each new item takes the oldest one's slot.
// Index 0 is the oldest item; reads out of range give nothing and writes there change nothing.
class LogRingBuffer {
public:
    static constexpr int kCapacity = 1000;

    LogRingBuffer();
    // The first kCapacity items, in order, in slots 0, 1, ...
    explicit LogRingBuffer(const QList<ConnectionLogItem>& items);
    LogRingBuffer(const LogRingBuffer&) = delete;
    LogRingBuffer& operator=(const LogRingBuffer&) = delete;

    int capacity() const { return kCapacity; }
    int length() const { return m_length; }
    // The slot of the oldest item; 0 while the buffer is not full.
    int head() const { return m_head; }
    bool isEmpty() const { return m_length == 0; }

    const ConnectionLogItem* at(int index) const;
    const ConnectionLogItem* last() const { return at(m_length - 1); }
    void set(int index, ConnectionLogItem item);
    void append(ConnectionLogItem item);
    void clear();
    // The newest index whose item passes; -1 when none does.
    int lastIndexWhere(const std::function<bool(const ConnectionLogItem&)>& test) const;
    QList<ConnectionLogItem> items() const;

    LogRingBufferIterator iterator() const { return LogRingBufferIterator(*this); }

    class ConstIterator {
    public:
        ConstIterator(const LogRingBuffer& buffer, int index) : m_buffer(&buffer), m_index(index) {}
        const ConnectionLogItem& operator*() const { return *m_buffer->at(m_index); }
        ConstIterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const ConstIterator&) const = default;

    private:
        const LogRingBuffer* m_buffer;
        int m_index;
    };
    ConstIterator begin() const { return ConstIterator(*this, 0); }
    ConstIterator end() const { return ConstIterator(*this, m_length); }

private:
    int slotOf(int index) const { return (m_head + index) % kCapacity; }

    // One allocation for the buffer's life: appending writes a slot and never moves items.
    std::unique_ptr<std::array<std::optional<ConnectionLogItem>, kCapacity>> m_slots;
    int m_head = 0;
    int m_length = 0;
};

} // namespace logs
