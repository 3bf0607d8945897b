/*
 * Holds a WebSocket config as editable text and header rows and turns them back into a message on
 * demand. The constructor copies the stored message and fills the fields from it; later edits
 * touch only those fields. build writes them over a copy of the stored message, and validate
 * reports bad early data without changing anything.
 */
#include "WebsocketTransportForm.h"

#include "FormTexts.h"
#include "NumberText.h"

#include "x/handler.pb.h"

namespace nodes {

using x::transport::protocols::websocket::WebsocketConfig;

WebsocketTransportForm::WebsocketTransportForm(const WebsocketConfig& initial)
    : m_initial(initial), m_path(QString::fromStdString(initial.path())), m_host(QString::fromStdString(initial.host())),
      m_maxEarlyData(numberOrEmpty(std::int64_t{initial.maxearlydata()})),
      m_earlyDataHeaderName(QString::fromStdString(initial.earlydataheadername())),
      m_acceptProxyProtocol(initial.acceptproxyprotocol()) {
    for (const auto& header : initial.header())
        m_headers.append(WebsocketHeader{QString::fromStdString(header.key()), QString::fromStdString(header.value())});
}

void WebsocketTransportForm::setHeaderKey(qsizetype row, QString key) {
    // The row is signed and checked at both ends, so -1 or a row equal to the size changes
    // nothing.
    if (row >= 0 && row < m_headers.size()) m_headers[row].key = std::move(key);
}

void WebsocketTransportForm::setHeaderValue(qsizetype row, QString value) {
    if (row >= 0 && row < m_headers.size()) m_headers[row].value = std::move(value);
}

void WebsocketTransportForm::removeHeader(qsizetype row) {
    if (row >= 0 && row < m_headers.size()) m_headers.removeAt(row);
}

void WebsocketTransportForm::addHeader() {
    if (m_keyEntry.isEmpty() && m_valueEntry.isEmpty()) return;
    m_headers.append(WebsocketHeader{m_keyEntry, m_valueEntry});
    m_keyEntry.clear();
    m_valueEntry.clear();
}

FieldErrors WebsocketTransportForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    // Empty text passes because build writes it as 0.
    if (!m_maxEarlyData.isEmpty() &&
        !int32FieldValue(m_initial, WebsocketConfig::kMaxEarlyDataFieldNumber, m_maxEarlyData))
        errors.add(QStringLiteral("maxEarlyData"), formtexts::notAnInteger(texts));
    return errors;
}

WebsocketConfig WebsocketTransportForm::build() const {
    // Starting from the stored message keeps the fields that have no setter here.
    WebsocketConfig built = m_initial;
    built.set_path(m_path.toStdString());
    built.set_host(m_host.toStdString());
    if (m_maxEarlyData.isEmpty()) built.set_maxearlydata(0);
    else if (const auto value = int32FieldValue(built, WebsocketConfig::kMaxEarlyDataFieldNumber, m_maxEarlyData))
        built.set_maxearlydata(*value);
    built.set_earlydataheadername(m_earlyDataHeaderName.toStdString());
    built.set_acceptproxyprotocol(m_acceptProxyProtocol);
    // The copy still holds the stored headers, and without this clear they would appear twice.
    built.clear_header();
    // The pending entry joins a local list, so building twice gives the same result and the entry
    // fields stay as typed. A value typed without a key is left out.
    QList<WebsocketHeader> headers = m_headers;
    if (!m_keyEntry.isEmpty()) headers.append(WebsocketHeader{m_keyEntry, m_valueEntry});
    for (const WebsocketHeader& header : headers) {
        auto* added = built.add_header();
        added->set_key(header.key.toStdString());
        added->set_value(header.value.toStdString());
    }
    return built;
}

void WebsocketTransportForm::buildInto(x::TransportConfig& transport) const {
    *transport.mutable_websocket() = build();
}

} // namespace nodes
