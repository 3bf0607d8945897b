#pragma once

#include "ExistingNodeCatalogue.h"
#include "SubmenuArrowStyle.h"

#include "ChainEditorModel.h"

#include "AppLocalizations.h"

#include "x/handler.pb.h"

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace nodes {

class ChainNodeMenu;
class ChainNodeTile;

namespace detail {
// A base of the editor so that the model outlives the widgets bound to it: QWidget, the later
// base, deletes them first.
struct ChainEditorParts {
    ChainEditorParts(const std::optional<x::ChainHandlerConfig>& initial, ExistingNodeSources sources);
    ChainEditorModel model;
    ExistingNodeCatalogue catalogue;
    SubmenuArrowStyle submenuArrows;
};
} // namespace detail

// The chain editor: the name, then the path from the device through the hops to the destination,
// with an insertion point before, between and after the hops. Hops are dragged by their handle
// to reorder them. Works on copies: nothing stored changes until its host saves.
// No Q_OBJECT: its first base is not a QObject, so hosts keep a pointer to it rather than look it up.
class ChainProxyEditor final : private detail::ChainEditorParts, public QWidget {
public:
    static constexpr int kMaxHopWidth = 400;

    // `initial` is none for a new chain.
    ChainProxyEditor(const std::optional<x::ChainHandlerConfig>& initial, ExistingNodeSources sources,
                     const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    ChainEditorModel& chain() { return model; }
    ExistingNodeCatalogue& existingNodes() { return catalogue; }
    // Checks every hop and builds the chain; the hops that fail are shown open with their messages.
    ChainSave save();

    QLineEdit& nameField() const { return *m_name; }
    // The insertion point before the hop at `gap` (after the last at hopCount()).
    ChainNodeMenu& insertionPoint(qsizetype gap) const;
    ChainNodeTile& tile(qsizetype index) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ChainNodeMenu& makeInsertionPoint(qsizetype gap);
    // Makes the path follow the model: tiles for new hops, none for removed ones, all in order.
    void layOutHops();
    qsizetype gapAt(const QPoint& point) const;

    settings::AppLocalizations m_texts;
    QLineEdit* m_name;
    QWidget* m_path;
    QVBoxLayout* m_pathLayout;
    QWidget* m_end;
    std::vector<ChainNodeMenu*> m_insertionPoints;
    std::map<quint64, ChainNodeTile*> m_tiles;
    std::vector<ChainNodeTile*> m_order;
};

} // namespace nodes
