/*
 * Exercises a log buffer that holds 1000 items and overwrites its oldest once full. Items get
 * session numbers counting up from 1, so the number at an index tells how many items were dropped
 * before it. Indexes count from the oldest item while head() gives the slot that item lies in, and
 * the same content is read through at(), the iterator, items() and lastIndexWhere(). A last test
 * covers when two log items are equal.
 */
#include "LogRingBuffer.h"

#include <gtest/gtest.h>

namespace logs {
namespace {

ConnectionLogItem entry(std::uint32_t sid) {
    ConnectionLogEntry e;
    e.sid = sid;
    e.dst = QStringLiteral("h%1.example.com").arg(sid);
    return e;
}

// The index must be in range, since at() answers null outside it and the result is dereferenced
// here. The item must be a connection entry, or std::get throws.
std::uint32_t sidAt(const LogRingBuffer& buffer, int index) { return std::get<ConnectionLogEntry>(*buffer.at(index)).sid; }

TEST(LogRingBufferTest, OnceFullEachAppendTakesTheOldestSlot) {
    // Just full, one over, the head at the last slot, back at slot 0, and round past the middle.
    for (const std::uint32_t appended : {1000u, 1001u, 1999u, 2000u, 2501u}) {
        SCOPED_TRACE(appended);
        LogRingBuffer buffer;
        for (std::uint32_t i = 1; i <= appended; ++i) buffer.append(entry(i));
        // The last 1000 appends remain: after 2501 they are 1502 to 2501, and the head is at (2501
        // - 1000) % 1000 = 501.
        const std::uint32_t oldest = appended - 999;
        EXPECT_EQ(buffer.length(), 1000);
        EXPECT_EQ(buffer.head(), static_cast<int>((appended - 1000) % 1000));
        EXPECT_EQ(sidAt(buffer, 0), oldest);
        EXPECT_EQ(sidAt(buffer, 500), oldest + 500);
        EXPECT_EQ(sidAt(buffer, 999), appended);
        std::uint32_t expected = oldest;
        // moveNext() comes before the first current(), so the iterator starts ahead of the oldest
        // item.
        for (LogRingBufferIterator it = buffer.iterator(); it.moveNext();)
            EXPECT_EQ(std::get<ConnectionLogEntry>(it.current()).sid, expected++);
        // Proves that the loop went all the way: had it stopped early, each check inside would
        // still have passed.
        EXPECT_EQ(expected, appended + 1);
        const QList<ConnectionLogItem> items = buffer.items();
        ASSERT_EQ(items.size(), 1000);
        EXPECT_EQ(std::get<ConnectionLogEntry>(items.front()).sid, oldest);
        EXPECT_EQ(std::get<ConnectionLogEntry>(items.back()).sid, appended);
    }
}

TEST(LogRingBufferTest, SetReplacesOnlyTheItemAtItsIndexAfterTheBufferWrapped) {
    // After 1500 appends the head is at slot 500, so index 499 is the last slot and 998 and 999
    // lie in the part that wrapped round to the front.
    for (const int index : {0, 499, 998, 999}) {
        SCOPED_TRACE(index);
        LogRingBuffer buffer;
        for (std::uint32_t i = 1; i <= 1500; ++i) buffer.append(entry(i));
        buffer.set(index, entry(7777));
        for (int at = 0; at < buffer.length(); ++at) {
            // Items 501 to 1500 are left, so an untouched index holds 501 plus itself: index 0
            // holds 501, index 999 holds 1500.
            const std::uint32_t expected = at == index ? 7777u : static_cast<std::uint32_t>(501 + at);
            if (sidAt(buffer, at) != expected) {
                ADD_FAILURE() << "index " << at << " holds " << sidAt(buffer, at);
                // One shifted item would shift the rest as well; stopping at the first keeps the
                // report short.
                break;
            }
        }
    }
}

TEST(LogRingBufferTest, ReadsAndWritesOutOfRangeDoNothing) {
    LogRingBuffer buffer;
    for (std::uint32_t i = 1; i <= 1001; ++i) buffer.append(entry(i));
    // The nearest indexes outside the valid 0 to 999.
    for (const int index : {-1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(buffer.at(index), nullptr);
        buffer.set(index, entry(7777));
    }
    // Searches the whole buffer, so a dropped write that landed in some other slot would be found
    // too.
    EXPECT_EQ(buffer.lastIndexWhere([](const ConnectionLogItem& item) {
                  return std::get<ConnectionLogEntry>(item).sid == 7777;
              }),
              -1);
    EXPECT_EQ(buffer.length(), 1000);
    EXPECT_EQ(sidAt(buffer, 0), 2u);

    LogRingBuffer empty;
    EXPECT_EQ(empty.at(0), nullptr);
    EXPECT_EQ(empty.last(), nullptr);
    empty.set(0, entry(1));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(LogRingBufferTest, LastIndexWhereFindsTheNewestMatch) {
    const auto sid5 = [](const ConnectionLogItem& item) { return std::get<ConnectionLogEntry>(item).sid == 5; };
    const struct {
        const char* name;
        // Session numbers, oldest first. In 5, 6, 5, 7 the number 5 is at 0 and 2, and the newer
        // one, 2, is the answer.
        QList<std::uint32_t> sids;
        int expected;
    } cases[] = {{"middle_and_first", {5, 6, 5, 7}, 2},
                 {"first_only", {5, 6, 7}, 0},
                 {"last_only", {6, 7, 5}, 2},
                 {"first_and_last", {5, 6, 5}, 2},
                 {"one_item", {5}, 0},
                 {"none", {6, 7}, -1},
                 {"empty", {}, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ConnectionLogItem> items;
        for (const std::uint32_t sid : c.sids) items.push_back(entry(sid));
        EXPECT_EQ(LogRingBuffer(items).lastIndexWhere(sid5), c.expected);
    }
    // Indexes count from the oldest item, not from slot 0, once the buffer has wrapped.
    LogRingBuffer wrapped;
    // Leaves 301 to 1300. Numbers 1000 and 1001 sit in the last slot and in slot 0, so the search
    // is tried on both sides of the seam; their indexes are 699 and 700.
    for (std::uint32_t i = 1; i <= 1300; ++i) wrapped.append(entry(i));
    for (const std::uint32_t sid : {301u, 1000u, 1001u, 1300u}) {
        SCOPED_TRACE(sid);
        EXPECT_EQ(wrapped.lastIndexWhere([sid](const ConnectionLogItem& item) {
                      return std::get<ConnectionLogEntry>(item).sid == sid;
                  }),
                  static_cast<int>(sid - 301));
    }
    EXPECT_EQ(wrapped.lastIndexWhere([](const ConnectionLogItem&) { return false; }), -1);
}

TEST(LogRingBufferTest, ABufferBuiltFromAListStartsAtSlotZero) {
    QList<ConnectionLogItem> items;
    for (std::uint32_t i = 1; i <= 1200; ++i) items.push_back(entry(i));
    // From a list that is too long the first 1000 items are kept and 1001 to 1200 dropped, the
    // reverse of append(), which gives up the oldest.
    LogRingBuffer buffer(items);
    EXPECT_EQ(buffer.head(), 0);
    EXPECT_EQ(buffer.length(), 1000);
    EXPECT_EQ(sidAt(buffer, 999), 1000u);
    buffer.clear();
    EXPECT_EQ(buffer.length(), 0);
    EXPECT_EQ(buffer.head(), 0);
}

TEST(LogItemsTest, EntriesAreTheSameConnectionByTheirSessionAlone) {
    ConnectionLogEntry a = std::get<ConnectionLogEntry>(entry(3));
    ConnectionLogEntry b = a;
    b.dst = QStringLiteral("other");
    b.errorText = QStringLiteral("reset");
    EXPECT_EQ(ConnectionLogItem(a), ConnectionLogItem(b));
    b.sid = 4;
    EXPECT_NE(ConnectionLogItem(a), ConnectionLogItem(b));
    RejectLogEntry r1{QDateTime(), QStringLiteral("1.2.3.4"), {}, {}, QStringLiteral("x")};
    RejectLogEntry r2 = r1;
    r2.reason = QStringLiteral("y");
    EXPECT_NE(ConnectionLogItem(r1), ConnectionLogItem(r2)) << "rejects compare every field";
}

} // namespace
} // namespace logs
