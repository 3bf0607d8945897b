#pragma once

#include "ChainHop.h"

#include "x/handler.pb.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// What a save of the chain gives: the chain, or the message that refuses it.
struct ChainSave {
    std::optional<x::ChainHandlerConfig> chain;
    QString message;
};

// The chain editor as a model: the name and the hops in path order, first hop first. Nothing
// here touches the stored chain; a save gives a new one.
class ChainEditorModel final {
public:
    // A new chain.
    ChainEditorModel();
    // A stored chain: its name, and one collapsed hop per node.
    explicit ChainEditorModel(const x::ChainHandlerConfig& stored);
    ~ChainEditorModel();
    ChainEditorModel(const ChainEditorModel&) = delete;
    ChainEditorModel& operator=(const ChainEditorModel&) = delete;

    // Saved as typed, also empty.
    const QString& name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }

    qsizetype hopCount() const { return static_cast<qsizetype>(m_hops.size()); }
    ChainHop& hopAt(qsizetype index) { return *m_hops.at(static_cast<std::size_t>(index)); }
    // Null for a key no hop has (any more).
    ChainHop* hop(quint64 key);
    qsizetype indexOf(quint64 key) const;

    // Each gives the new hop's key. An existing node is copied, so each hop made from it is its own.
    quint64 insertNewHop(qsizetype index);
    quint64 insertExistingHop(qsizetype index, x::OutboundHandlerConfig node);
    void removeHop(quint64 key);
    // A drag of the hop at `from` dropped into the gap before `gap` (0 to hopCount(), counted
    // before the move).
    void moveHop(qsizetype from, qsizetype gap);

    // Checks every hop as its form would on closing; the first that fails is named in the message
    // and every one that fails is left open with its messages.
    ChainSave buildChainConfig(const settings::AppLocalizations& texts);
    // The same, and a chain needs two hops at least.
    ChainSave saveChain(const settings::AppLocalizations& texts);

private:
    quint64 insertHop(qsizetype index, std::optional<x::OutboundHandlerConfig> node);

    QString m_name;
    std::vector<std::unique_ptr<ChainHop>> m_hops;
    quint64 m_nextKey = 1;
};

} // namespace nodes
