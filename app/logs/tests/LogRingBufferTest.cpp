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

std::uint32_t sidAt(const LogRingBuffer& buffer, int index) { return std::get<ConnectionLogEntry>(*buffer.at(index)).sid; }

TEST(LogRingBufferTest, OnceFullEachAppendTakesTheOldestSlot) {
    LogRingBuffer buffer;
    for (std::uint32_t i = 1; i <= 1001; ++i) buffer.append(entry(i));
    EXPECT_EQ(buffer.length(), 1000);
    EXPECT_EQ(buffer.head(), 1);
    EXPECT_EQ(sidAt(buffer, 0), 2u);
    EXPECT_EQ(sidAt(buffer, 999), 1001u);
    std::uint32_t expected = 2;
    for (LogRingBufferIterator it = buffer.iterator(); it.moveNext();)
        EXPECT_EQ(std::get<ConnectionLogEntry>(it.current()).sid, expected++);
    EXPECT_EQ(expected, 1002u);
}

TEST(LogRingBufferTest, ReadsAndWritesOutOfRangeDoNothing) {
    LogRingBuffer buffer;
    for (std::uint32_t i = 1; i <= 1001; ++i) buffer.append(entry(i));
    for (const int index : {-1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(buffer.at(index), nullptr);
        buffer.set(index, entry(7777));
    }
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
    LogRingBuffer buffer({entry(5), entry(6), entry(5), entry(7)});
    const auto sid5 = [](const ConnectionLogItem& item) { return std::get<ConnectionLogEntry>(item).sid == 5; };
    EXPECT_EQ(buffer.lastIndexWhere(sid5), 2);
    EXPECT_EQ(buffer.lastIndexWhere([](const ConnectionLogItem&) { return false; }), -1);
}

TEST(LogRingBufferTest, ABufferBuiltFromAListStartsAtSlotZero) {
    QList<ConnectionLogItem> items;
    for (std::uint32_t i = 1; i <= 1200; ++i) items.push_back(entry(i));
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
