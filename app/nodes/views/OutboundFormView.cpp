/*
 * Draws the editor for one outbound and writes each edit straight into the OutboundForm behind it.
 * When a choice changes which rows are needed, such as another protocol, rebuild() discards the
 * whole content and makes it again, reading the values back from the form. validate() lets the
 * form check itself and shows the result through m_messages, which every rebuild clears and hands
 * to the new rows.
 */
#include "OutboundFormView.h"

#include "DiscardWidget.h"

#include "FieldRows.h"
#include "FormPartViews.h"

#include "OutboundForm.h"
#include "ProtocolForm.h"

#include "MakeChild.h"

#include <QVBoxLayout>

namespace nodes {

OutboundFormView::OutboundFormView(OutboundForm& form, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_form(form), m_texts(texts) {
    setObjectName(QStringLiteral("outboundForm"));
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    m_layout = layout.get();
    setLayout(layout.release());
    rebuild();
}

bool OutboundFormView::validate() {
    const FieldErrors errors = m_form.validate(m_texts);
    showErrors(errors);
    return errors.isEmpty();
}

void OutboundFormView::showErrors(const FieldErrors& errors) { m_messages.show(errors); }

void OutboundFormView::rebuild() {
    // The first call, from the constructor, has no old content to discard.
    if (m_content) discardWidget(*m_content);
    m_messages.clear();
    m_content = ui::makeChild<QWidget>(this);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The reference is taken before release() and stays valid, because m_content then owns the
    // layout.
    QVBoxLayout& rowsColumn = *column;
    m_content->setLayout(column.release());
    m_layout->addWidget(m_content);

    const FieldRows rows(*m_content, rowsColumn, m_messages, m_texts, [this] { rebuild(); });
    const FieldRows top = rows.sideBySide();
    const QList<OutboundType> types = outboundTypes();
    QStringList labels;
    for (const OutboundType type : types) labels << outboundTypeLabel(type);
    top.choice(QStringLiteral("protocol"), m_texts.text(QStringLiteral("协议"), QStringLiteral("Protocol")), labels,
               types.indexOf(m_form.protocol()), [this, types](qsizetype i) {
                   m_form.selectProtocol(types[i]);
                   rebuild();
               });
    top.text(QStringLiteral("name"), m_texts.text(QStringLiteral("名称"), QStringLiteral("Name")), m_form.name(),
             [this](const QString& t) {
                 // Text rows only store what was typed. A rebuild here would discard the field
                 // while the user is still typing in it.
                 m_form.setName(t);
                 emit nameEdited(t);
             });
    TextOptions address;
    address.hint = m_texts.text(QStringLiteral("IP / 域名"), QStringLiteral("IP / Domain"));
    rows.text(QStringLiteral("address"), m_texts.text(QStringLiteral("地址"), QStringLiteral("Address")), m_form.address(),
              [this](const QString& t) { m_form.setAddress(t); }, address);
    TextOptions port;
    // A bare "443" in grey reads as a value the field already holds.
    port.hint = m_texts.text(QStringLiteral("例如 443"), QStringLiteral("e.g. 443"));
    port.isNumeric = true;
    rows.text(QStringLiteral("port"), m_texts.text(QStringLiteral("端口"), QStringLiteral("Port")), m_form.port(),
              [this](const QString& t) { m_form.setPort(t); }, port);

    const FieldRows part = rows.part(outboundTypeName(m_form.protocol()));
    // There is no default branch, so a new outbound type needs its own case here or the form shows
    // only the common rows.
    switch (m_form.protocol()) {
    case OutboundType::vmess: buildVmessPart(part, m_form.vmess()); break;
    case OutboundType::trojan: buildTrojanPart(part, m_form.trojan()); break;
    case OutboundType::vless: buildVlessPart(part, m_form.vless()); break;
    case OutboundType::shadowsocks: buildShadowsocksPart(part, m_form.shadowsocks()); break;
    case OutboundType::socks: buildSocksPart(part, m_form.socks()); break;
    case OutboundType::hysteria2: buildHysteria2Part(part, m_form.hysteria2()); break;
    }
    rows.toggle(QStringLiteral("mux"), QStringLiteral("Mux"), m_form.isMuxEnabled(),
                [this](bool on) { m_form.setMuxEnabled(on); });
    // A protocol whose form has no stream part gives null, and then the heading is left out too.
    if (ProtocolForm* stream = m_form.stream()) {
        rows.divider(m_texts.text(QStringLiteral("传输"), QStringLiteral("Stream")));
        buildStreamSection(rows.part(QStringLiteral("stream")), *stream);
    }
}

} // namespace nodes
