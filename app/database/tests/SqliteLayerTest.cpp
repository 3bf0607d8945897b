/*
 * Tests the layer directly above SQLite: opening files, prepared and cached statements, binding,
 * error codes, nested transactions, change notes and file modes. Each test gets a new temporary
 * database with the tables t and k, so ids start at 1 and counts at 0. Rows for t mostly go in
 * through insert, whose cached statement is thereby reused within a test, also after a failed run.
 * Errors surface as AppError, which errorCode turns into a number.
 */
#include "Connection.h"
#include "FileMode.h"
#include "SqlError.h"
#include "Transaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using db::Connection;
using db::Transaction;
using db::UpdateKind;
using engine::AppError;
using engine::testing::fileMode;
using engine::testing::setFileMode;

namespace {

class SqliteLayer : public ::testing::Test {
protected:
    void SetUp() override {
        connection = Connection::open(dir.filePath("t.db"));
        // t has a unique name beside its key, while in k the name is the key; duplicates in them
        // therefore raise different codes.
        connection->exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
                         "data BLOB NOT NULL); CREATE TABLE k (name TEXT NOT NULL, PRIMARY KEY (name));");
    }
    void insert(const QString& name, const QByteArray& data = QByteArray("x")) {
        auto s = connection->cached("INSERT INTO t (name, data) VALUES (?, ?)");
        s->bindText(1, name);
        s->bindBlob(2, data);
        s->run();
    }
    int count(const QString& sql) {
        auto s = connection->prepare(sql);
        // The step result isn't checked, so the query must yield a row, as count(*) does even on
        // an empty table.
        s.step();
        return static_cast<int>(s.columnInt(0));
    }
    // 0 means nothing was thrown, -1 an error without a code.
    int errorCode(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const AppError& e) {
            return e.code().value_or(-1);
        }
        return 0;
    }
    // Declared before the connection and so destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<Connection> connection;
};

TEST_F(SqliteLayer, ErrorsCarryTheExtendedResultCodeAndMessage) {
    insert("a");
    try {
        insert("a");
        FAIL() << "duplicate accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.code(), db::kConstraintUnique);
        EXPECT_EQ(e.text(), "UNIQUE constraint failed: t.name");
        EXPECT_TRUE(db::isDuplicateKey(e));
    }
    connection->exec("INSERT INTO k VALUES ('n')");
    const int pk = errorCode([&] { connection->exec("INSERT INTO k VALUES ('n')"); });
    EXPECT_EQ(pk, db::kConstraintPrimaryKey);
    // The text "x" says nothing, so the answer can come only from the code.
    EXPECT_TRUE(db::isDuplicateKey(AppError("x", pk)));
    // x'' is an empty blob, not NULL, which leaves name as the only column that breaks a
    // constraint.
    const int notNull = errorCode([&] { connection->exec("INSERT INTO t (name, data) VALUES (NULL, x'')"); });
    EXPECT_EQ(notNull, 1299);
    EXPECT_FALSE(db::isDuplicateKey(AppError("x", notNull)));
    // Without a code the text isn't consulted, unlike in isBusyOrLocked, which falls back to it.
    EXPECT_FALSE(db::isDuplicateKey(AppError("UNIQUE constraint failed")));
}

TEST_F(SqliteLayer, BusyAndLockedAreToldByCodeWithTextFallback) {
    EXPECT_TRUE(db::isBusyOrLocked(AppError("database is locked", 5)));
    EXPECT_TRUE(db::isBusyOrLocked(AppError("database table is locked", 6)));
    // 517 is 5 + 2 * 256: the low byte holds the base code 5, so extended busy codes count too.
    EXPECT_TRUE(db::isBusyOrLocked(AppError("anything", 517)));  // SQLITE_BUSY_SNAPSHOT
    EXPECT_TRUE(db::isBusyOrLocked(AppError("failed: SQLITE_BUSY")));
    EXPECT_FALSE(db::isBusyOrLocked(AppError("disk I/O error", 10)));
}

TEST_F(SqliteLayer, EmptyBlobIsStoredAsEmptyBlobNotNull) {
    // A null byte array and an empty one are both tried, because SQLite's blob binding stores NULL
    // when given a null pointer.
    insert("empty", QByteArray());
    insert("empty2", QByteArray(""));
    auto s = connection->prepare("SELECT typeof(data), length(data), data FROM t ORDER BY id");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.columnText(0), "blob");
        EXPECT_EQ(s.columnInt(1), 0);
        EXPECT_FALSE(s.isNull(2));
        EXPECT_TRUE(s.columnBlob(2).empty());
        EXPECT_TRUE(std::holds_alternative<QByteArray>(s.columnValue(2)));
    }
}

TEST_F(SqliteLayer, BoundTextIsDataNeverSql) {
    // Pasted into a statement, the quote would end the literal and the rest would run as SQL;
    // bound, it is stored and matched as it stands.
    const QString hostile = "x'); DROP TABLE t; --";
    insert(hostile);
    auto s = connection->prepare("SELECT name FROM t WHERE name = ?");
    s.bindText(1, hostile);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnText(0), hostile);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name = 't'"), 1);
}

TEST_F(SqliteLayer, TextRoundTripsNonAsciiAndEmpty) {
    // One cached statement binds each in turn: a long text, then shorter ones, must not leave
    // bytes of the one before, and a null text is stored as an empty text, never as NULL.
    const std::vector<QString> names = {QString::fromUtf8("自定义直连 🚀"), QString(), "ab", "c"};
    for (const QString& name : names) insert(name);
    auto s = connection->prepare("SELECT name, typeof(name) FROM t ORDER BY id");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(s.step());
        // Qt treats a null and an empty QString as equal, so the typeof check below is what rules
        // out a stored NULL.
        EXPECT_EQ(s.columnText(0), name);
        EXPECT_EQ(s.columnText(1), "text");
    }
    EXPECT_FALSE(s.step());
}

TEST_F(SqliteLayer, ReturningHandsBackTheNewRow) {
    insert("a");
    auto s = connection->prepare("INSERT INTO t (name, data) VALUES (?, x'01') RETURNING id, name");
    s.bindText(1, "b");
    // The first step yields the RETURNING row, with id 2 because "a" took 1; the second finds no
    // more rows.
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnInt(0), 2);
    EXPECT_EQ(s.columnText(1), "b");
    EXPECT_FALSE(s.step());
}

TEST_F(SqliteLayer, CachedStatementIsReusedAndABorrowedOneIsNotShared) {
    insert("a");
    insert("b");
    const QString sql = "SELECT name FROM t ORDER BY id";
    auto outer = connection->cached(sql);
    // Leaves outer halfway through its results, so the next request for the same text finds the
    // statement in use.
    ASSERT_TRUE(outer->step());
    {
        auto inner = connection->cached(sql);  // same text while borrowed: a separate statement
        ASSERT_TRUE(inner->step());
        EXPECT_EQ(inner->columnText(0), "a");
    }
    // Had the two shared a statement, stepping or returning inner would have moved outer off its
    // row.
    EXPECT_EQ(outer->columnText(0), "a");
    ASSERT_TRUE(outer->step());
    EXPECT_EQ(outer->columnText(0), "b");
}

TEST_F(SqliteLayer, FailedTransactionRollsBackAndReportsNoChange) {
    EXPECT_THROW(db::inTransaction(*connection,
                                   [&](Connection& c) {
                                       // The insert and the note both succeed before the duplicate
                                       // throws, so the rollback has something to undo in the
                                       // table and in the list of changes.
                                       insert("a");
                                       c.noteChange("t", UpdateKind::Insert);
                                       insert("a");
                                   }),
                 AppError);
    EXPECT_EQ(count("SELECT count(*) FROM t"), 0);
    EXPECT_TRUE(connection->takeCommittedChanges().empty());
    EXPECT_FALSE(connection->inTransaction());
}

TEST_F(SqliteLayer, NestedTransactionIsASavepoint) {
    {
        Transaction outer(*connection);
        insert("a");
        connection->noteChange("t", UpdateKind::Insert);
        try {
            // Unwinding destroys inner without a commit, which undoes "b" and the note for k. The
            // error is caught inside outer's scope, so outer can still commit "a" and its own
            // note.
            Transaction inner(*connection);
            insert("b");
            connection->noteChange("k", UpdateKind::Insert);
            insert("b");
        } catch (const AppError&) {
        }
        EXPECT_TRUE(connection->takeCommittedChanges().empty()) << "nothing counts before the commit";
        outer.commit();
    }
    EXPECT_EQ(count("SELECT count(*) FROM t"), 1);
    // Only t is left: the inner note went with its savepoint.
    const auto changes = connection->takeCommittedChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.begin()->table, "t");
}

TEST_F(SqliteLayer, OpenFailureCarriesSqliteText) {
    try {
        Connection::open(dir.path());  // a directory is not a database file
        FAIL();
    } catch (const AppError& e) {
        // 14 is SQLITE_CANTOPEN.
        EXPECT_EQ(e.code(), 14);
        EXPECT_FALSE(e.text().isEmpty());
    }
}

// SQLite gives its journal and WAL files the main file's mode: with either journal the
// database's files are the user's alone.
TEST_F(SqliteLayer, TheFileAndItsJournalsAreTheUsersAlone) {
    struct JournalCase {
        const char* mode;
        std::vector<const char*> sideFiles;
    };
    // PERSIST leaves the journal on disk after a commit, where the default mode would delete it
    // and leave nothing to check. The WAL files are there while the connection is open.
    const JournalCase cases[] = {{"PERSIST", {"-journal"}}, {"WAL", {"-wal", "-shm"}}};
    const QString file = dir.filePath("t.db");
    EXPECT_EQ(fileMode(file), 0600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        connection->exec(QStringLiteral("PRAGMA journal_mode = ") + c.mode);
        // The write makes the side files appear, and using the mode as the name keeps the two rows
        // distinct under the unique constraint.
        insert(c.mode);
        for (const char* suffix : c.sideFiles) EXPECT_EQ(fileMode(file + suffix), 0600) << suffix;
    }
}

TEST_F(SqliteLayer, AFileLeftOpenToOthersIsNarrowedAndKeepsItsRows) {
    insert("a");
    // The file is closed before its mode is widened, so the change from 0644 back to 0600 has to
    // come from open.
    connection.reset();
    const QString file = dir.filePath("t.db");
    ASSERT_TRUE(setFileMode(file, 0644));
    connection = Connection::open(file);
    EXPECT_EQ(fileMode(file), 0600);
    EXPECT_EQ(count("SELECT count(*) FROM t"), 1);
}

} // namespace
