#pragma once

#include "FieldErrors.h"

#include "x/handler.pb.h"

#include <QString>

#include <memory>
#include <optional>

namespace settings {
class AppLocalizations;
}

namespace nodes {

class OutboundForm;

// One hop of a chain being edited: its node, and the node form while the hop is open. Closing
// the form checks it first, so a hop only ever holds a node whose fields passed.
class ChainHop final {
public:
    // `node` is none for a new hop, which has no node until its form first passes.
    ChainHop(quint64 key, std::optional<x::OutboundHandlerConfig> node);
    ~ChainHop();
    ChainHop(const ChainHop&) = delete;
    ChainHop& operator=(const ChainHop&) = delete;

    // Unique within its chain editor, so two hops made from the same node stay apart.
    quint64 key() const { return m_key; }
    const std::optional<x::OutboundHandlerConfig>& node() const { return m_node; }
    // The Name of the open form, else the node's tag.
    QString name() const;

    bool isExpanded() const { return m_form != nullptr; }
    // Null while collapsed.
    OutboundForm* form() { return m_form.get(); }
    // The messages of the last check that failed; empty once one passes.
    const FieldErrors& errors() const { return m_errors; }

    // Opens the form over the node (an empty form for a new hop). Throws engine::AppError for a
    // protocol the form does not edit; the hop stays collapsed then.
    void expand();
    // Checks the open form. Passing, every field is written into the node and the form closes;
    // failing, it stays open with its messages. True once collapsed.
    bool collapse(const settings::AppLocalizations& texts);
    // The check of a save, by the same rules: the open form, else a form opened over the node. A
    // collapsed hop that fails is opened to show its messages. The node to save, or none.
    std::optional<x::OutboundHandlerConfig> check(const settings::AppLocalizations& texts);

private:
    quint64 m_key;
    std::optional<x::OutboundHandlerConfig> m_node;
    std::unique_ptr<OutboundForm> m_form;
    FieldErrors m_errors;
};

} // namespace nodes
