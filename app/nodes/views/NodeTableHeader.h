#pragma once

#include "IconCache.h"
#include "NodeListState.h"

#include "SettingsTypes.h"

#include <QFont>
#include <QHeaderView>
#include <QList>

#include <optional>

namespace nodes {

// What the header row shows.
struct HeaderLook {
    QList<settings::Col> columns;
    std::optional<NodeSortSpec> sort;
    bool countryLookupRunning = false;
    bool narrow = true;  // below 600: icons for the short columns
    settings::Language language = settings::Language::en;
    bool operator==(const HeaderLook&) const = default;
};

// The column title of the node table, in the language; empty for the select column.
QString nodeColumnTitle(settings::Col column, settings::Language language);

// How a title is drawn in `room` pixels beside the arrow of a sorted column: the font, and the
// text, elided only where even the least type does not fit.
struct HeaderTitle {
    QFont font;
    QString shown;
};
HeaderTitle fitHeaderTitle(const QFont& base, const QString& title, int room, bool sorted);

// The header row of the node table: a title or an icon per visible column, the sort column in
// the accent colour with its direction. A tap on a sortable title asks for the next sort of the
// three-step cycle; the select column's button ticks every row.
class NodeTableHeader final : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;
    static constexpr int kArrowWidth = 14;
    static constexpr int kCellPadding = 4;  // each side of a title

    explicit NodeTableHeader(QWidget* parent = nullptr);

    void setLook(HeaderLook look);
    const HeaderLook& look() const { return m_look; }
    void setSpinnerPhase(int phase);

signals:
    void sortChosen(std::optional<nodes::NodeSortSpec> sort);
    void checkAllRequested();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    void sectionTapped(int logicalIndex);

    HeaderLook m_look;
    int m_spinnerPhase = 0;
    mutable IconCache m_icons;
};

} // namespace nodes
