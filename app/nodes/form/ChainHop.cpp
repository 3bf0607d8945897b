/*
 * Keeps one hop either as a stored node or as a form open over it. Expanding builds the form from
 * the node; collapsing validates it, writes the result back into the node and drops the form.
 * While a form is open, it and not the node gives the name and the result of a check, since the
 * node stays as it was until a collapse passes.
 */
#include "ChainHop.h"

#include "OutboundForm.h"

#include "AppError.h"

namespace nodes {

ChainHop::ChainHop(quint64 key, std::optional<x::OutboundHandlerConfig> node) : m_key(key), m_node(std::move(node)) {}

ChainHop::~ChainHop() = default;

QString ChainHop::name() const {
    if (m_form) return m_form->name();
    return m_node ? QString::fromStdString(m_node->tag()) : QString();
}

void ChainHop::expand() {
    if (m_form) return;
    m_form = m_node ? std::make_unique<OutboundForm>(*m_node) : std::make_unique<OutboundForm>();
    m_errors = {};
}

bool ChainHop::collapse(const settings::AppLocalizations& texts) {
    if (!m_form) return true;
    m_errors = m_form->validate(texts);
    if (!m_errors.isEmpty()) return false;
    m_node = m_form->buildOutboundConfig();
    m_form.reset();
    return true;
}

std::optional<x::OutboundHandlerConfig> ChainHop::check(const settings::AppLocalizations& texts) {
    if (m_form) {
        m_errors = m_form->validate(texts);
        if (!m_errors.isEmpty()) return std::nullopt;
        return m_form->buildOutboundConfig();
    }
    // Opened in a local first, so a collapsed hop that passes stays collapsed; only a failed one
    // keeps the form.
    std::unique_ptr<OutboundForm> opened;
    try {
        opened = m_node ? std::make_unique<OutboundForm>(*m_node) : std::make_unique<OutboundForm>();
    } catch (const engine::AppError& e) {
        m_errors = {};
        m_errors.add(QStringLiteral("protocol"), e.text());
        return std::nullopt;
    }
    m_errors = opened->validate(texts);
    if (m_errors.isEmpty()) return m_node;
    m_form = std::move(opened);
    return std::nullopt;
}

} // namespace nodes
