#pragma once

#include "AppLocalizations.h"
#include "EntryChip.h"

#include <QListView>
#include <QTimer>

#include <memory>

namespace routing {

class EntryChipModel;
struct LazyChips;

// An entry list as chips that wrap like text, painted by one view however many there are. A
// deletable chip gives the menu with "Delete" on a secondary click or long press and deletes
// on a double click; a label chip does neither. The list itself deletes nothing: it asks.
class EntryChipList final : public QListView {
    Q_OBJECT
public:
    explicit EntryChipList(const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void setChips(QList<EntryChip> chips);
    // A long list, made chip by chip as the view asks.
    void setLazyChips(LazyChips chips);
    // Ends the chips with an add button, which asks through addRequested.
    void setTrailingAdd(bool on);
    bool hasTrailingAdd() const { return m_trailingAdd; }
    void retranslate(const settings::AppLocalizations& texts) { m_texts = texts; }

signals:
    void deleteRequested(int row);
    void addRequested();
    // The menu has opened at the pointer, as this list's child until it closes.
    void menuShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The row of a deletable chip under a viewport point, else -1.
    int deletableRowAt(const QPoint& viewportPos) const;
    void openMenu(int row, const QPoint& globalPos);
    EntryChip addChip() const;

    EntryChipModel* m_model;
    settings::AppLocalizations m_texts;
    QTimer m_longPress;
    QPoint m_pressPos;
    // Without the add chip; the lazy list only while it is the one shown.
    QList<EntryChip> m_chips;
    std::shared_ptr<const LazyChips> m_lazy;
    bool m_trailingAdd = false;
};

} // namespace routing
