/*
 * Drives a NodeTableModel through a series of list states and checks which signals each step
 * raises and what the model shows afterwards. Most tests build rows with tableRow, hand them over
 * through the fixture's show and read them back by index, role or id. A ModelSignalLog is usually
 * attached after the starting state, so that its entries hold just the signals of the step under
 * test, in order. Row pointers carry meaning here: the same record again counts as unchanged,
 * while a new record under a known id counts as a changed row.
 */
#include "DisplayFixtures.h"
#include "NodeTableModel.h"

#include "x/proxy/proxy.pb.h"

#include <QPersistentModelIndex>
#include <QStringList>

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace nodes::testing {
namespace {

using settings::Col;

// The name repeats the id, so a cell's text tells which row it belongs to: tableRow(4) shows "n4"
// in the remark column. Each call makes a record of its own, so two calls with one id give equal
// contents behind different pointers.
NodeRowPtr tableRow(std::int64_t id) {
    return makeNodeRow(nodeRow(id, outbound(x::proxy::VlessClientConfig(), "n" + std::to_string(id), "example.com")));
}

// Writes down every structural signal, and checks at each that the model already (or still)
// shows what the signal says.
class ModelSignalLog {
public:
    // The lambdas capture this and are connected without a context object, so they stay connected
    // until the model is destroyed. The model must raise none of these signals once the log is
    // gone, and the log must not be moved to another address.
    explicit ModelSignalLog(NodeTableModel& model) : m_model(model) {
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [this](const QModelIndex&, int, int) {
            // Taken before the rows go, so that the handler of rowsRemoved can tell whether the
            // count has already dropped by the time the signal arrives.
            m_countBefore = m_model.rowCount();
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            // Both ends of a run are inclusive: "remove 1-2" stands for 2 - 1 + 1 = 2 rows, so a
            // table of six must report four at this point.
            EXPECT_EQ(m_model.rowCount(), m_countBefore - (last - first + 1));
            entries << QStringLiteral("remove %1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, [this](const QModelIndex&, int, int) {
            m_countBefore = m_model.rowCount();
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            EXPECT_EQ(m_model.rowCount(), m_countBefore + (last - first + 1));
            entries << QStringLiteral("insert %1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { entries << QStringLiteral("layout"); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { entries << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             // A change must cover the full width of the table, which is columns 0
                             // to 4 with the fixture's five columns. That is why an entry needs to
                             // name rows only.
                             EXPECT_EQ(from.column(), 0);
                             EXPECT_EQ(to.column(), m_model.columnCount() - 1);
                             entries << QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row());
                         });
        QObject::connect(&model, &QAbstractItemModel::columnsRemoved, [this](const QModelIndex&, int first, int last) {
            entries << QStringLiteral("remove columns %1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::columnsInserted, [this](const QModelIndex&, int first, int last) {
            entries << QStringLiteral("insert columns %1-%2").arg(first).arg(last);
        });
    }

    QStringList entries;

private:
    NodeTableModel& m_model;
    // One value serves both removals and insertions, because each "about to" signal overwrites it
    // before the finishing signal reads it.
    int m_countBefore = 0;
};

class NodeTableModelTest : public ::testing::Test {
protected:
    // The tests address cells by these places: column 1 is the remark and column 4 the ping. The
    // columns are set before a log can be attached, so they add no entries of their own.
    NodeTableModelTest() { m_model.setColumns({Col::countryIcon, Col::remark, Col::usable, Col::speed, Col::ping}); }

    // Builds a fresh state on each call, so marks left out of a call are not carried over from the
    // call before. The ids used here start at 1, so the default of 0 puts the in-use mark on no
    // row.
    void show(NodeRows rows, std::int64_t inUse4 = 0, std::int64_t inUse6 = 0, QSet<std::int64_t> checked = {}) {
        NodeListState state;
        state.rows = std::move(rows);
        state.checked = std::move(checked);
        state.inUseTag4Id = inUse4;
        state.inUseTag6Id = inUse6;
        m_model.setState(state);
    }

    // Goes through index and IdRole as a view would, rather than through rowAt, so it checks the
    // order the model really presents.
    std::vector<std::int64_t> shownIds() const {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < m_model.rowCount(); ++i)
            ids.push_back(m_model.data(m_model.index(i, 0), NodeTableModel::IdRole).toLongLong());
        return ids;
    }

    // An index outside the table is invalid and gives an empty QVariant, so this returns an empty
    // string there, the same as for a blank cell.
    QString text(int rowIndex, int column) const { return m_model.index(rowIndex, column).data().toString(); }

    NodeTableModel m_model;
};

NodeRows tableRows(std::initializer_list<std::int64_t> ids) {
    NodeRows rows;
    for (const auto id : ids) rows.push_back(tableRow(id));
    return rows;
}

// Picks the same shared records, not copies, so the model sees moved rows rather than changed
// ones. Places {3, 1, 0, 2} of the ids 1, 2, 3, 4 give 4, 2, 1, 3.
NodeRows tableRowsFrom(const NodeRows& rows, std::initializer_list<int> places) {
    NodeRows picked;
    for (const int at : places) picked.push_back(rows[at]);
    return picked;
}

TEST_F(NodeTableModelTest, AnAnswerChangesItsRowOnly) {
    NodeRows rows = tableRows({1, 2, 3, 4});
    show(rows);
    const QPersistentModelIndex third = m_model.index(2, 1);
    ModelSignalLog log(m_model);

    // Writing through the list detaches it from the copy handed over before, so the earlier state
    // still holds the old record to compare with.
    rows[2] = withHandler(rows[2], [](db::OutboundHandler& h) {
        h.ok = 1;
        h.ping = 120;
    });
    show(rows);

    EXPECT_EQ(log.entries, QStringList{"changed 2-2"});
    EXPECT_EQ(third.row(), 2);
    EXPECT_EQ(text(2, 4), "120");
    // Compares pointers: the model must hold the very record it was given.
    EXPECT_EQ(m_model.rowAt(2), rows[2]);
}

TEST_F(NodeTableModelTest, TheSameStateAgainSignalsNothing) {
    const NodeRows rows = tableRows({1, 2, 3});
    show(rows);
    ModelSignalLog log(m_model);
    show(rows);
    // This list has storage of its own but the same records in it, so silence here shows that the
    // comparison goes down to the row pointers and does not rest on the list being shared.
    show(NodeRows(rows.begin(), rows.end()));
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(", ").toStdString();
}

TEST_F(NodeTableModelTest, AReorderIsOneLayoutChangeThatMovesPersistentIndexes) {
    const NodeRows rows = tableRows({1, 2, 3, 4});
    show(rows);
    const QPersistentModelIndex first = m_model.index(0, 1);
    const QPersistentModelIndex last = m_model.index(3, 2);
    ModelSignalLog log(m_model);

    // Id 1 goes from place 0 to 2 and id 4 from 3 to 0, while id 2 stays at 1. The persistent
    // indexes must therefore follow their own rows, each keeping its column.
    show({rows[3], rows[1], rows[0], rows[2]});

    EXPECT_EQ(log.entries, QStringList{"layout"});
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{4, 2, 1, 3}));
    EXPECT_EQ(first.row(), 2);
    EXPECT_EQ(first.column(), 1);
    EXPECT_EQ(last.row(), 0);
    EXPECT_EQ(text(0, 1), "n4");
}

// A sort's state names where each row was: the rows move by those places, and places that do not
// fit the rows shown (a sort of rows the table never showed) are found by id instead.
TEST_F(NodeTableModelTest, ASortMovesTheRowsByThePlacesItCarriesWhenTheyFitTheRowsShown) {
    const NodeRows rows = tableRows({1, 2, 3, 4});
    show(rows);
    const QPersistentModelIndex first = m_model.index(0, 1);
    ModelSignalLog log(m_model);

    NodeListState sorted;
    sorted.rows = tableRowsFrom(rows, {3, 1, 0, 2});
    // Entry i is the old place of the row now at i: the leading 3 says that the row now first, id
    // 4, was at place 3 before.
    sorted.sortedFrom = std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{3, 1, 0, 2});
    sorted.inUseTag4Id = 3;
    m_model.setState(sorted);
    // The mark on id 3 is reported at place 3, where the row stands after the sort, so the change
    // has to come after the layout signal.
    EXPECT_EQ(log.entries, (QStringList{"layout", "changed 3-3"}));
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{4, 2, 1, 3}));
    EXPECT_EQ(first.row(), 2);
    EXPECT_TRUE(m_model.index(3, 0).data(NodeTableModel::InUse4Role).toBool());
    EXPECT_EQ(m_model.rowOf(1), 2);

    // Places of the order before: wrong for these rows, so they are looked up.
    NodeListState back;
    back.rows = rows;
    // Followed blindly, these places would turn the shown 4, 2, 1, 3 into 3, 2, 4, 1 instead of
    // the 1, 2, 3, 4 the state asks for. They have to be checked against the rows before they are
    // used.
    back.sortedFrom = sorted.sortedFrom;
    back.inUseTag4Id = 3;
    m_model.setState(back);
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(first.row(), 0);
    EXPECT_EQ(m_model.rowOf(4), 3);
}

// The new order comes with a fresh answer for one row and the in-use mark on another.
TEST_F(NodeTableModelTest, AReorderWithAChangedRowAndAMovedMarkSignalsThemAfterTheLayout) {
    const NodeRows rows = tableRows({1, 2, 3, 4});
    show(rows);
    ModelSignalLog log(m_model);

    const NodeRowPtr answered = withHandler(rows[1], [](db::OutboundHandler& h) {
        h.ok = 1;
        h.ping = 80;
    });
    show({rows[3], answered, rows[0], rows[2]}, 3);

    // Both changes use places of the new order: the answered id 2 is at 1 and the marked id 3 at
    // 3. Row 2 between them is unchanged, so they stay two signals.
    EXPECT_EQ(log.entries, (QStringList{"layout", "changed 1-1", "changed 3-3"}));
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{4, 2, 1, 3}));
    EXPECT_EQ(m_model.rowAt(1), answered);
    EXPECT_EQ(text(1, 4), "80");
    EXPECT_TRUE(m_model.index(3, 0).data(NodeTableModel::InUse4Role).toBool());
}

TEST_F(NodeTableModelTest, ADeleteRemovesEachRunFromTheEnd) {
    const NodeRows rows = tableRows({1, 2, 3, 4, 5, 6});
    show(rows);
    const QPersistentModelIndex sixth = m_model.index(5, 0);
    const QPersistentModelIndex second = m_model.index(1, 0);
    ModelSignalLog log(m_model);

    show({rows[0], rows[3], rows[5]});

    // Ids 2, 3 and 5 go, at the old places 1-2 and 4. Taking 4 first leaves 1-2 valid; the other
    // way round, the removal of 1-2 would shift place 4 to 2.
    EXPECT_EQ(log.entries, (QStringList{"remove 4-4", "remove 1-2"}));
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 4, 6}));
    EXPECT_EQ(sixth.row(), 2);
    EXPECT_FALSE(second.isValid());
    EXPECT_EQ(m_model.rowOf(6), 2);
    // The lookup by id must forget removed rows as well as renumber the kept ones: id 6 went from
    // place 5 to 2.
    EXPECT_EQ(m_model.rowOf(2), std::nullopt);
}

TEST_F(NodeTableModelTest, DeletingEveryRowIsOneRemoval) {
    show(tableRows({1, 2, 3}));
    ModelSignalLog log(m_model);
    show({});
    // The whole table is a single run of neighbours, so emptying it is an ordinary removal and not
    // a reset.
    EXPECT_EQ(log.entries, QStringList{"remove 0-2"});
    EXPECT_EQ(m_model.rowCount(), 0);
}

TEST_F(NodeTableModelTest, NewRowsAreInsertedInRunsWhereTheyShow) {
    const NodeRows rows = tableRows({1, 2, 3, 4, 5, 6});
    show({rows[1], rows[2]});
    const QPersistentModelIndex three = m_model.index(1, 0);
    ModelSignalLog log(m_model);

    show(rows);

    // Insertions run from the front, so their places are already final. Id 1 at 0 turns 2, 3 into
    // 1, 2, 3, and the remaining three then follow at 3-5.
    EXPECT_EQ(log.entries, (QStringList{"insert 0-0", "insert 3-5"}));
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(three.row(), 2);
    EXPECT_EQ(m_model.rowOf(5), 4);
}

// A reload after a test: rows went, came, moved and changed in one state.
TEST_F(NodeTableModelTest, AMixedChangeEndsOnTheState) {
    const NodeRows rows = tableRows({1, 2, 3, 4, 5});
    show(rows);
    const QPersistentModelIndex five = m_model.index(4, 0);
    ModelSignalLog log(m_model);

    const NodeRowPtr answered = withHandler(rows[0], [](db::OutboundHandler& h) { h.ok = -1; });
    const NodeRows next{rows[4], tableRow(9), rows[2], answered, tableRow(10)};
    show(next);

    // Traced from 1, 2, 3, 4, 5: removing ids 4 and 2 leaves 1, 3, 5; the layout change makes it
    // 5, 3, 1; inserting 9 at 1 and 10 at 4 gives 5, 9, 3, 1, 10. Last comes the new record of id
    // 1, by then at place 3.
    EXPECT_EQ(log.entries, (QStringList{"remove 3-3", "remove 1-1", "layout", "insert 1-1", "insert 4-4",
                                        "changed 3-3"}));
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{5, 9, 3, 1, 10}));
    for (int i = 0; i < next.size(); ++i) EXPECT_EQ(m_model.rowAt(i), next[i]) << i;
    EXPECT_EQ(five.row(), 0);
}

TEST_F(NodeTableModelTest, AMovedInUseMarkChangesTheTwoRowsItLeftAndReached) {
    // The same rows in a list of their own, and the very list shown (each layout pass renders it
    // again, which takes a shortcut).
    ModelSignalLog log(m_model);
    for (const bool sameList : {false, true}) {
        SCOPED_TRACE(sameList ? "the list shown" : "a new list");
        const NodeRows rows = tableRows({1, 2, 3, 4, 5});
        show(rows, 3, 4);
        // The log was attached to an empty model, so the signals of setting up each round are
        // dropped here.
        log.entries.clear();

        NodeListState state;
        state.rows = sameList ? rows : NodeRows(rows.begin(), rows.end());
        // Guards the premise of the two rounds: if the copied list shared its storage, both would
        // take the same path through the model.
        ASSERT_EQ(state.rows.isSharedWith(rows), sameList);
        state.inUseTag4Id = 3;
        state.inUseTag6Id = 4;
        m_model.setState(state);
        EXPECT_EQ(log.entries, QStringList{}) << "nothing moved";

        state.inUseTag4Id = 5;
        m_model.setState(state);
        // The first mark leaves id 3 at row 2 and reaches id 5 at row 4. Row 3 keeps the other
        // mark and so gets no signal.
        EXPECT_EQ(log.entries, (QStringList{"changed 2-2", "changed 4-4"}));
        EXPECT_FALSE(m_model.index(2, 0).data(NodeTableModel::InUse4Role).toBool());
        EXPECT_TRUE(m_model.index(4, 0).data(NodeTableModel::InUse4Role).toBool());
        EXPECT_TRUE(m_model.index(3, 0).data(NodeTableModel::InUse6Role).toBool());
    }
}

TEST_F(NodeTableModelTest, RepeatedIdsAreShownAfreshAndLaterStatesDiffAgain) {
    const NodeRowPtr one = tableRow(1);
    ModelSignalLog log(m_model);
    // Into the empty model every row goes in one insert, repeated or not.
    show({one, tableRow(2), one});
    EXPECT_EQ(log.entries, QStringList{"insert 0-2"});
    EXPECT_EQ(m_model.rowCount(), 3);

    log.entries.clear();
    show({one, tableRow(2)});
    // Id 1 was shown twice, so an id no longer names one row and the step cannot be told as
    // removals and moves. After the reset the ids are unique, and the next state is again reported
    // as a plain removal.
    EXPECT_EQ(log.entries, QStringList{"reset"});
    log.entries.clear();
    show({one});
    EXPECT_EQ(log.entries, QStringList{"remove 1-1"});
}

TEST_F(NodeTableModelTest, NewColumnsReplaceTheOldAndKeepTheRows) {
    show(tableRows({1, 2}));
    ModelSignalLog log(m_model);
    m_model.setColumns({Col::remarkProtocol, Col::active});
    m_model.setColumns({Col::remarkProtocol, Col::active});
    // A single pair of entries for two calls: setting the columns already shown signals nothing.
    EXPECT_EQ(log.entries, (QStringList{"remove columns 0-4", "insert columns 0-1"}));
    EXPECT_EQ(m_model.columnCount(), 2);
    EXPECT_EQ(m_model.rowCount(), 2);
    EXPECT_EQ(text(1, 0), "n2");
    EXPECT_EQ(m_model.index(1, 0).data(NodeTableModel::ProtocolTextRole).toString(), "VLESS");
}

struct TableCellCase {
    const char* name;
    // Applied to a fresh row. Fields a case does not set keep the value tableRow gave them.
    std::function<void(db::OutboundHandler&)> change;
    QString speed;
    QString ping;
    // GoogleTest finds this by argument-dependent lookup and prints the case by name. Without it a
    // failure would show the struct as raw bytes.
    friend void PrintTo(const TableCellCase& value, std::ostream* out) { *out << value.name; }
};

class NodeTableCells : public ::testing::TestWithParam<TableCellCase> {};

// The cases pin down when a number shows: ok must be 1 or 2, the value must be above zero, and the
// test for that value must not be running. A running test blanks its own column only, so a speed
// test leaves the ping of 40 visible. Speeds get one decimal, 35.26 becoming 35.3.
TEST_P(NodeTableCells, SpeedAndLatencyShowOnlyForAUsableRowWithAResult) {
    NodeTableModel model;
    model.setColumns({Col::speed, Col::ping});
    NodeListState state;
    state.rows = {withHandler(tableRow(1), GetParam().change)};
    model.setState(state);
    EXPECT_EQ(model.index(0, 0).data().toString(), GetParam().speed);
    EXPECT_EQ(model.index(0, 1).data().toString(), GetParam().ping);
}

INSTANTIATE_TEST_SUITE_P(
    All, NodeTableCells,
    ::testing::Values(
        TableCellCase{"untested", [](auto& h) { h.speed = 0; }, "", ""},
        TableCellCase{"usable", [](auto& h) { h.ok = 1; h.speed = 12.5; h.ping = 120; }, "12.5", "120"},
        TableCellCase{"one_decimal", [](auto& h) { h.ok = 1; h.speed = 10; h.ping = 1; }, "10.0", "1"},
        TableCellCase{"rounded", [](auto& h) { h.ok = 1; h.speed = 35.26; }, "35.3", ""},
        TableCellCase{"rechecked_usable", [](auto& h) { h.ok = 2; h.speed = 3.0; h.ping = 85; }, "3.0", "85"},
        TableCellCase{"unusable_keeps_old_numbers", [](auto& h) { h.ok = -1; h.speed = 5; h.ping = 300; }, "", ""},
        TableCellCase{"untested_keeps_old_numbers", [](auto& h) { h.ok = 0; h.speed = 5; h.ping = 300; }, "", ""},
        TableCellCase{"no_speed_yet", [](auto& h) { h.ok = 1; h.speed = 0; h.ping = 40; }, "", "40"},
        TableCellCase{"speed_test_running",
                      [](auto& h) { h.ok = 1; h.speed = 5; h.ping = 40; h.isSpeedTesting = true; }, "", "40"},
        TableCellCase{"usability_test_running",
                      [](auto& h) { h.ok = 1; h.speed = 5; h.ping = 40; h.isUsabilityTesting = true; }, "5.0", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTableModelTest, RolesCarryTheRowsMarks) {
    // Has an id but no configuration, so its row is shown as invalid with an empty remark. It can
    // still carry a check mark, since marks go by id.
    db::OutboundHandler unreadable;
    unreadable.id = 2;
    const NodeRowPtr good = withHandler(tableRow(1), [](db::OutboundHandler& h) {
        h.ok = 2;
        h.selected = true;
        h.countryCode = "JP";
        h.isUsabilityTesting = true;
    });
    show({good, makeNodeRow(unreadable)}, 0, 0, {2});

    const QModelIndex first = m_model.index(0, 0);
    const QModelIndex second = m_model.index(1, 0);
    EXPECT_EQ(first.data(NodeTableModel::OkRole).toLongLong(), 2);
    EXPECT_TRUE(first.data(NodeTableModel::SelectedRole).toBool());
    EXPECT_EQ(first.data(NodeTableModel::CountryCodeRole).toString(), "JP");
    EXPECT_TRUE(first.data(NodeTableModel::UsabilityTestingRole).toBool());
    EXPECT_FALSE(first.data(NodeTableModel::SpeedTestingRole).toBool());
    EXPECT_FALSE(first.data(NodeTableModel::CheckedRole).toBool());
    EXPECT_FALSE(first.data(NodeTableModel::InvalidRole).toBool());
    EXPECT_TRUE(second.data(NodeTableModel::CheckedRole).toBool());
    EXPECT_TRUE(second.data(NodeTableModel::InvalidRole).toBool());
    EXPECT_EQ(second.data(NodeTableModel::CountryCodeRole).toString(), "");
    EXPECT_EQ(text(1, 1), "");
    // Place 2 is just past the end of the two rows: the index is invalid and rowAt answers null
    // instead of reading beyond the list.
    EXPECT_FALSE(m_model.index(2, 0).data().isValid());
    EXPECT_EQ(m_model.rowAt(2), nullptr);
}

// The answers of a test of 20,000 nodes: one changed row is one signal, whatever the size.
TEST_F(NodeTableModelTest, OneAnswerAmongTwentyThousandRowsIsOneSignal) {
    NodeRows rows;
    rows.reserve(20000);
    for (std::int64_t id = 1; id <= 20000; ++id) rows.push_back(tableRow(id));
    show(rows);
    ModelSignalLog log(m_model);

    rows[12345] = withHandler(rows[12345], [](db::OutboundHandler& h) { h.ok = 1; });
    show(rows);
    std::swap(rows[0], rows[19999]);
    show(rows);

    // Swapping the two ends moves two rows without touching the records, so it is a layout change
    // with no changed rows after it.
    EXPECT_EQ(log.entries, (QStringList{"changed 12345-12345", "layout"}));
    EXPECT_EQ(m_model.rowOf(1), 19999);
}

TEST_F(NodeTableModelTest, RowsRemovedInBulkAreFreedAndTheKeptOnesStay) {
    NodeRows rows;
    for (std::int64_t id = 1; id <= 2000; ++id) rows.push_back(tableRow(id));
    show(rows);
    // Weak pointers watch the records without keeping them alive. The loop starts at 1 because row
    // 0 is the one that stays.
    std::vector<std::weak_ptr<const NodeRow>> removed;
    for (qsizetype i = 1; i < rows.size(); ++i) removed.push_back(rows[i]);
    const NodeRows kept{rows[0]};
    // Drops the test's own references, so that afterwards no list of this test keeps the removed
    // records alive.
    rows.clear();

    show(kept);
    // Records being released on a pool thread could still exist when show returns, so the check
    // waits for the pool to be idle.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(std::all_of(removed.begin(), removed.end(), [](const auto& row) { return row.expired(); }));
    EXPECT_EQ(m_model.rowCount(), 1);
    EXPECT_EQ(text(0, 1), "n1");
}

// Read again and sorted: the rows come back as new records in another order, and the records
// they replace are freed.
TEST_F(NodeTableModelTest, RecordsReplacedByASortOfNewOnesAreFreed) {
    NodeRows rows;
    for (std::int64_t id = 1; id <= 2000; ++id) rows.push_back(tableRow(id));
    show(rows);
    std::vector<std::weak_ptr<const NodeRow>> replaced(rows.begin(), rows.end());
    NodeRows again;
    for (std::int64_t id = 2000; id >= 1; --id) again.push_back(tableRow(id));
    rows.clear();
    ModelSignalLog log(m_model);

    show(again);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(std::all_of(replaced.begin(), replaced.end(), [](const auto& row) { return row.expired(); }));
    // All 2000 rows are new records, hence one run from end to end, reported in the new order
    // after the layout change.
    EXPECT_EQ(log.entries, (QStringList{"layout", "changed 0-1999"}));
    EXPECT_EQ(m_model.rowAt(0), again[0]);
    EXPECT_EQ(text(0, 1), "n2000");
}

TEST_F(NodeTableModelTest, CheckMarksChangeAsOneSignalAndLeaveTheRowsShared) {
    const NodeRows rows = tableRows({1, 2, 3, 4});
    show(rows);
    ModelSignalLog log(m_model);

    show(rows, 0, 0, {1, 2, 3, 4});
    show(rows, 0, 0, {1, 2, 3, 4});
    EXPECT_EQ(log.entries, QStringList{"changed 0-3"}) << "the same marks again signal nothing";
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(m_model.index(i, 0).data(NodeTableModel::CheckedRole).toBool());
        EXPECT_EQ(m_model.rowAt(i), rows[i]) << "a mark makes no new row";
    }

    log.entries.clear();
    show(tableRowsFrom(rows, {0, 3}), 0, 0, {4});
    // Id 4 at row 1 keeps its mark and yet lies in the range: a different set of marks is reported
    // as one change across the remaining rows, not row by row.
    EXPECT_EQ(log.entries, (QStringList{"remove 1-2", "changed 0-1"}));
    EXPECT_FALSE(m_model.index(0, 0).data(NodeTableModel::CheckedRole).toBool());
    EXPECT_TRUE(m_model.index(1, 0).data(NodeTableModel::CheckedRole).toBool());
}

} // namespace
} // namespace nodes::testing
