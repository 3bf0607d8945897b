/*
 * Holds the hops of a proxy chain while it is edited and turns them back into a config. Hops are
 * found by key, since their positions shift with each insert, removal or move. Saving checks the
 * hops in order and yields either a chain or one message, with the minimum length tested last.
 */
#include "ChainEditorModel.h"

#include "AppLocalizations.h"

#include <algorithm>

namespace nodes {
namespace {

QString hopFailure(const settings::AppLocalizations& texts, qsizetype index, const QString& name,
                   const QString& message) {
    // Users count hops from one.
    const QString number = QString::number(index + 1);
    if (name.isEmpty()) return texts.text(QStringLiteral("第 %1 个节点：%2"), QStringLiteral("Hop %1: %2")).arg(number, message);
    // One arg call fills all the places together, so a name containing "%3" is not itself
    // replaced.
    return texts.text(QStringLiteral("第 %1 个节点（%2）：%3"), QStringLiteral("Hop %1 (%2): %3"))
        .arg(number, name, message);
}

} // namespace

ChainEditorModel::ChainEditorModel() = default;

ChainEditorModel::ChainEditorModel(const x::ChainHandlerConfig& stored)
    : m_name(QString::fromStdString(stored.tag())) {
    // Inserting at the current count appends, which keeps the stored order.
    for (const auto& node : stored.handlers()) insertHop(hopCount(), node);
}

ChainEditorModel::~ChainEditorModel() = default;

ChainHop* ChainEditorModel::hop(quint64 key) {
    const qsizetype index = indexOf(key);
    return index < 0 ? nullptr : m_hops[static_cast<std::size_t>(index)].get();
}

qsizetype ChainEditorModel::indexOf(quint64 key) const {
    const auto it = std::find_if(m_hops.begin(), m_hops.end(), [key](const auto& hop) { return hop->key() == key; });
    return it == m_hops.end() ? -1 : static_cast<qsizetype>(it - m_hops.begin());
}

quint64 ChainEditorModel::insertNewHop(qsizetype index) { return insertHop(index, std::nullopt); }

quint64 ChainEditorModel::insertExistingHop(qsizetype index, x::OutboundHandlerConfig node) {
    return insertHop(index, std::move(node));
}

quint64 ChainEditorModel::insertHop(qsizetype index, std::optional<x::OutboundHandlerConfig> node) {
    // Keys only count up, so a removed hop's key is not handed to a later one.
    const quint64 key = m_nextKey++;
    // An index outside the list lands at the nearest end.
    const qsizetype at = std::clamp<qsizetype>(index, 0, hopCount());
    m_hops.insert(m_hops.begin() + at, std::make_unique<ChainHop>(key, std::move(node)));
    return key;
}

void ChainEditorModel::removeHop(quint64 key) {
    // An unknown key removes nothing.
    std::erase_if(m_hops, [key](const auto& hop) { return hop->key() == key; });
}

void ChainEditorModel::moveHop(qsizetype from, qsizetype gap) {
    // Gaps lie around the hops, so there is one more gap than hops and gap == hopCount() means the
    // end.
    if (from < 0 || from >= hopCount() || gap < 0 || gap > hopCount()) return;
    // The gap was counted with the moved hop still in place.
    const qsizetype to = from < gap ? gap - 1 : gap;
    // Moving A in A, B, C from 0 to gap 2 gives to = 1 and B, A, C; gaps 0 and 1 both leave it in
    // place.
    auto moved = std::move(m_hops[static_cast<std::size_t>(from)]);
    m_hops.erase(m_hops.begin() + from);
    m_hops.insert(m_hops.begin() + to, std::move(moved));
}

ChainSave ChainEditorModel::buildChainConfig(const settings::AppLocalizations& texts) {
    ChainSave result;
    x::ChainHandlerConfig chain;
    chain.set_tag(m_name.toStdString());
    for (qsizetype i = 0; i < hopCount(); ++i) {
        ChainHop& hop = hopAt(i);
        const auto node = hop.check(texts);
        if (!node) {
            // Only the first failing hop is worded, but the loop goes on so that check runs on the
            // later hops too.
            if (result.message.isEmpty())
                result.message = hopFailure(texts, i, hop.name(), hop.errors().all().value(0).message);
            continue;
        }
        *chain.add_handlers() = *node;
    }
    // A single failure withholds the whole chain, so a partly filled one never leaves here.
    if (result.message.isEmpty()) result.chain = std::move(chain);
    return result;
}

ChainSave ChainEditorModel::saveChain(const settings::AppLocalizations& texts) {
    ChainSave result = buildChainConfig(texts);
    // Reached with a chain only when each hop passed, so a hop's own failure is reported before a
    // chain that is too short.
    if (result.chain && result.chain->handlers_size() < 2) {
        result.chain.reset();
        result.message = texts.text(QStringLiteral("至少需要两个节点"), QStringLiteral("At least two nodes are required"));
    }
    return result;
}

} // namespace nodes
