#pragma once

#include "AppLocalizations.h"

#include <QListView>
#include <QTimer>

#include <vector>

namespace routing {

class EntryChipModel;

// One selectable set chip: its shown name, whether it is the chosen set, and what its menu holds.
struct SetChip {
    QString text;  // a display name: shown plain
    bool isSelected = false;
    bool canDelete = false;
    bool canEdit = false;
};

// The sets of a page as choice chips that wrap over several lines. A click chooses; a secondary
// click or a long press opens the menu, "删除"/"Delete" then "编辑"/"Edit", each only when the chip
// allows it (none at all: no menu).
class SetChipList final : public QListView {
    Q_OBJECT
public:
    explicit SetChipList(const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void setChips(const std::vector<SetChip>& chips);
    void retranslate(const settings::AppLocalizations& texts) { m_texts = texts; }
    QSize sizeHint() const override;
    // A scroll area's own minimum would leave a gap under a single line of chips.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

signals:
    void chosen(int row);
    void deleteRequested(int row);
    void editRequested(int row);
    void menuShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void openMenu(int row, const QPoint& globalPos);

    EntryChipModel* m_model;
    std::vector<SetChip> m_chips;
    settings::AppLocalizations m_texts;
    QTimer m_longPress;
    QPoint m_pressPos;
    bool m_longPressed = false;
    int m_height = -1;
};

} // namespace routing
