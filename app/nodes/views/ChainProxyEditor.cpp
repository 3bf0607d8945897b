/*
 * Shows the model's hops as a vertical path and turns menu picks, keys and drops into changes of
 * the model. Nearly every change takes the same route: the model is edited first, then layOutHops
 * brings the tiles and insertion points in line with it, reusing tiles by hop key. Removal differs
 * in that the tile goes before its hop. m_order and m_insertionPoints match the model only after
 * layOutHops has run, so a change to the hops must be followed by it.
 */
#include "ChainProxyEditor.h"

#include "ChainNodeMenu.h"
#include "ChainNodeTile.h"
#include "DiscardWidget.h"
#include "NodeViewIcons.h"
#include "OutboundFormView.h"

#include "Card.h"
#include "FocusOrder.h"
#include "MakeChild.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

namespace nodes {
namespace {

QWidget* pathEnd(QWidget* parent, const QString& icon, const QString& text, const QString& objectName) {
    auto* end = ui::makeChild<IconLabel>(parent, nodeViewIcon(icon, parent->palette().color(QPalette::Text)), text);
    end->setObjectName(objectName);
    return end;
}

// Gives none for missing data, another format or text that is not a number: "12" yields 12, "abc"
// yields none. The enter, move and drop handlers share this test and so agree on what they take.
std::optional<quint64> draggedKey(const QMimeData* mime) {
    const QString type = QString::fromLatin1(ChainNodeTile::kDragMimeType);
    if (mime == nullptr || !mime->hasFormat(type)) return std::nullopt;
    bool isNumber = false;
    const quint64 key = mime->data(type).toULongLong(&isNumber);
    return isNumber ? std::optional(key) : std::nullopt;
}

} // namespace

detail::ChainEditorParts::ChainEditorParts(const std::optional<x::ChainHandlerConfig>& initial,
                                           ExistingNodeSources sources)
    : model(initial ? ChainEditorModel(*initial) : ChainEditorModel()), catalogue(std::move(sources)) {}

ChainProxyEditor::ChainProxyEditor(const std::optional<x::ChainHandlerConfig>& initial, ExistingNodeSources sources,
                                   const settings::AppLocalizations& texts, QWidget* parent)
    : detail::ChainEditorParts(initial, std::move(sources)), QWidget(parent), m_texts(texts) {
    setObjectName(QStringLiteral("chainProxyEditor"));
    // Without this Qt would not deliver the drag and drop events handled below.
    setAcceptDrops(true);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* nameLabel = ui::makePlainLabel(this);
    nameLabel->setText(m_texts.text(QStringLiteral("名称"), QStringLiteral("Name")));
    column->addWidget(nameLabel);
    m_name = ui::makeChild<QLineEdit>(this);
    m_name->setObjectName(QStringLiteral("chainName"));
    // Set before the signal is connected, so filling the field does not count as an edit and write
    // back to the model.
    m_name->setText(model.name());
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) { model.setName(text); });
    column->addWidget(m_name);

    m_path = ui::makeChild<QWidget>(this);
    m_path->setObjectName(QStringLiteral("chainPath"));
    m_path->setMaximumWidth(kMaxHopWidth);
    m_path->setProperty(ui::kReorderableProperty, true);
    auto path = std::make_unique<QVBoxLayout>();
    path->setContentsMargins(0, 8, 0, 0);
    path->setSpacing(4);
    m_pathLayout = path.get();
    m_path->setLayout(path.release());
    // The start stays at index 0 of the layout for good; layOutHops takes out and re-adds only
    // what follows it.
    m_pathLayout->addWidget(pathEnd(m_path, QStringLiteral("devices"),
                                    m_texts.text(QStringLiteral("你的设备"), QStringLiteral("Your Devices")),
                                    QStringLiteral("chainStart")));
    // Not added to the layout here: layOutHops appends it after the last insertion point each
    // time.
    m_end = pathEnd(m_path, QStringLiteral("destination"), m_texts.text(QStringLiteral("目的地"), QStringLiteral("Destination")),
                    QStringLiteral("chainEnd"));
    column->addWidget(m_path);
    column->addStretch(1);
    setLayout(column.release());
    // Has to come after m_path, m_pathLayout and m_end are set, as it uses all three.
    layOutHops();
}

ChainSave ChainProxyEditor::save() {
    ChainSave result = model.saveChain(m_texts);
    // Runs whether or not the save worked, since refresh is what opens the failing hops and passes
    // their errors to the forms.
    for (auto* tile : m_order) tile->refresh();
    return result;
}

// Valid gaps run from 0 to hopCount(). Anything else throws from at(), a negative gap too, because
// the cast turns it into a huge number.
ChainNodeMenu& ChainProxyEditor::insertionPoint(qsizetype gap) const {
    return *m_insertionPoints.at(static_cast<std::size_t>(gap));
}

ChainNodeTile& ChainProxyEditor::tile(qsizetype index) const { return *m_order.at(static_cast<std::size_t>(index)); }

ChainNodeMenu& ChainProxyEditor::makeInsertionPoint(qsizetype gap) {
    auto* point = ui::makeChild<ChainNodeMenu>(m_path, gap, catalogue, submenuArrows, m_texts);
    // The slots use the gap carried by the signal, not the one given at creation, because
    // layOutHops renumbers the points as hops come and go.
    connect(point, &ChainNodeMenu::newHopWanted, this, [this](qsizetype at) {
        model.insertNewHop(at);
        layOutHops();
    });
    connect(point, &ChainNodeMenu::existingHopWanted, this, [this](qsizetype at, qsizetype view, qsizetype node) {
        const ExistingNodeCatalogue::ViewNodes* nodes = catalogue.nodesOf(view);
        // The pointer is null while the view has not been read successfully; the pick is then
        // dropped and the path stays as it is.
        if (nodes == nullptr || node >= nodes->count()) return;
        model.insertExistingHop(at, nodes->node(node));
        layOutHops();
    });
    return *point;
}

// Matches tiles to hops by key. Each tile still wanted moves from m_tiles to `kept`, so whatever
// remains in m_tiles at the end has lost its hop and is discarded. Insertion points are
// interchangeable, so they are only added or dropped at the back and then renumbered.
void ChainProxyEditor::layOutHops() {
    // Widgets that stay are only moved, so a tile being dragged survives the drop.
    std::map<quint64, ChainNodeTile*> kept;
    m_order.clear();
    for (qsizetype i = 0; i < model.hopCount(); ++i) {
        ChainHop& hop = model.hopAt(i);
        ChainNodeTile* tile = nullptr;
        if (const auto it = m_tiles.find(hop.key()); it != m_tiles.end()) {
            tile = it->second;
            m_tiles.erase(it);
        } else {
            tile = ui::makeChild<ChainNodeTile>(m_path, hop, m_texts);
            connect(tile, &ChainNodeTile::removeWanted, this, [this](quint64 key) {
                // The tile goes first: its form is bound to the hop.
                if (const auto it = m_tiles.find(key); it != m_tiles.end()) {
                    discardWidget(*it->second);
                    m_tiles.erase(it);
                }
                model.removeHop(key);
                layOutHops();
            });
            // The tile stays, and its handle with the focus, as after a drop.
            connect(tile, &ChainNodeTile::moveWanted, this, [this](quint64 key, int step) {
                const qsizetype from = model.indexOf(key);
                const qsizetype to = from + step;
                // An unknown key gives a negative index; the other two checks stop the first hop
                // from going up and the last from going down.
                if (from < 0 || to < 0 || to >= model.hopCount()) return;
                // moveHop takes a gap, counted while the hop is still in its old place. With hops
                // A, B, C, moving B (index 1) down gives to = 2 and gap 3, behind C; moving it up
                // gives gap 0, before A.
                model.moveHop(from, step < 0 ? to : to + 1);
                layOutHops();
            });
        }
        kept.emplace(hop.key(), tile);
        m_order.push_back(tile);
    }
    for (auto& [key, gone] : m_tiles) discardWidget(*gone);
    m_tiles = std::move(kept);

    // One more point than hops: three hops need four, and an empty path still has one.
    const auto gaps = static_cast<std::size_t>(model.hopCount() + 1);
    while (m_insertionPoints.size() > gaps) {
        discardWidget(*m_insertionPoints.back());
        m_insertionPoints.pop_back();
    }
    while (m_insertionPoints.size() < gaps) m_insertionPoints.push_back(&makeInsertionPoint(0));
    // New points are made with gap 0 as a placeholder; this pass gives every point its real
    // number.
    for (std::size_t gap = 0; gap < gaps; ++gap) m_insertionPoints[gap]->setGap(static_cast<qsizetype>(gap));

    // Everything after the start moves into the path's order again.
    while (m_pathLayout->count() > 1) std::unique_ptr<QLayoutItem> item(m_pathLayout->takeAt(1));  // the widgets stay
    m_pathLayout->addWidget(m_insertionPoints[0]);
    // For two hops the layout ends up as start, point 0, hop 0, point 1, hop 1, point 2, end.
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        m_pathLayout->addWidget(m_order[i]);
        m_pathLayout->addWidget(m_insertionPoints[i + 1]);
    }
    m_pathLayout->addWidget(m_end);
}

// A point above a tile's middle means the gap before that tile. With middles at y 60 and 140, y =
// 50 gives gap 0, 100 gives 1 and 200 gives 2, after the last hop.
qsizetype ChainProxyEditor::gapAt(const QPoint& point) const {
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        // Tile geometry is relative to m_path, while the drop point is in the editor's
        // coordinates, hence the shift.
        const QRect tile = m_order[i]->geometry().translated(m_path->pos());
        if (point.y() < tile.center().y()) return static_cast<qsizetype>(i);
    }
    return static_cast<qsizetype>(m_order.size());
}

void ChainProxyEditor::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted here gets no move or drop events, so foreign data is turned away
    // at the edge.
    if (draggedKey(event->mimeData())) event->acceptProposedAction();
}

void ChainProxyEditor::dragMoveEvent(QDragMoveEvent* event) {
    if (draggedKey(event->mimeData())) event->acceptProposedAction();
}

void ChainProxyEditor::dropEvent(QDropEvent* event) {
    const auto key = draggedKey(event->mimeData());
    // A missing key and a key the model does not know both end as a negative index, and the drop
    // is left unaccepted.
    const qsizetype from = key ? model.indexOf(*key) : -1;
    if (from < 0) return;
    model.moveHop(from, gapAt(event->position().toPoint()));
    event->acceptProposedAction();
    layOutHops();
}

} // namespace nodes
