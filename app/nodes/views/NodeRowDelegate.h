#pragma once

#include "FittedText.h"
#include "FlagIcons.h"
#include "IconCache.h"

#include "NodeRow.h"
#include "SettingsTypes.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

#include <vector>

namespace nodes {

class NodeTableModel;

// Every input of a row besides its record and its in-use marks. A change of any of them builds
// every row anew.
struct NodeRowLook {
    QList<settings::Col> columns;
    QList<int> widths;  // of each column, with the 8 pixels before the first and after the last
    bool connected = false;
    settings::ProxySelectorMode mode = settings::ProxySelectorMode::auto_;
    bool activeColumn = false;  // the user's choice, which the row marks depend on
    bool narrowLayout = true;
    QFont font;
    bool operator==(const NodeRowLook&) const = default;
};

// Draws the cells of the node table. What a row shows is measured once, when the row is first
// drawn, and kept while its record (the same row object), its in-use marks and the look are the
// same; every text is drawn as plain text, line by line.
class NodeRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;
    static constexpr int kEdge = 8;  // space before the first and after the last cell

    explicit NodeRowDelegate(const NodeTableModel& model, QObject* parent = nullptr);
    ~NodeRowDelegate() override;

    void setLook(NodeRowLook look);
    const NodeRowLook& look() const { return m_look; }
    // The turn of the spinners, in steps of 30 degrees.
    void setSpinnerPhase(int phase) { m_spinnerPhase = phase; }
    // Whether a spinner was drawn since the last call.
    bool takeSpinnerPainted();

    // Loads the fonts rows are fitted in, at each size a name may shrink to, with the fallbacks
    // for the scripts node names mostly carry (Chinese, flag emoji): a row is measured through
    // them the first time it is drawn, and the first paint of a long list would wait for them.
    static void prepareFonts(const QFont& base);

    // How often a row was measured; for the tests and the benchmark.
    int measuredRows() const { return m_measured; }
    const FlagIcons& flags() const { return m_flags; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Built {
        NodeRowPtr row;  // the record it was built from, kept so that its identity stays unique
        bool inUse4 = false;
        bool inUse6 = false;
        bool marks = false;
        std::vector<FittedText> texts;  // by column
        FittedText protocolLine;       // under the name in remarkProtocol
    };

    const Built& built(int row) const;
    Built build(const NodeRowPtr& row, bool inUse4, bool inUse6) const;
    void paintCell(QPainter& painter, const QRect& cell, const QStyleOptionViewItem& option, const Built& row,
                   const QModelIndex& index) const;
    void paintMarks(QPainter& painter, const QRect& rowRect, const Built& row) const;
    void paintSpinner(QPainter& painter, const QRect& cell, const QColor& color) const;

    const NodeTableModel& m_model;
    NodeRowLook m_look;
    mutable FlagIcons m_flags;
    mutable IconCache m_icons;
    mutable QHash<qint64, Built> m_built;
    mutable int m_measured = 0;
    mutable bool m_spinnerPainted = false;
    int m_spinnerPhase = 0;
};

} // namespace nodes
