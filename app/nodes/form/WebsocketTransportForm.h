#pragma once

#include "TransportSubForm.h"

#include "x/transport/protocols/websocket/websocket.pb.h"

#include <QList>
#include <QString>

namespace nodes {

// One row of the WebSocket header list; names may repeat.
struct WebsocketHeader {
    QString key;
    QString value;

    bool operator==(const WebsocketHeader&) const = default;
};

// WebSocket (also the settings of HTTPUpgrade). Browser forwarding stays as stored.
// Field keys: "path", "host", "maxEarlyData", "earlyDataHeaderName".
class WebsocketTransportForm final : public TransportSubForm {
public:
    explicit WebsocketTransportForm(const x::transport::protocols::websocket::WebsocketConfig& initial);

    const QString& path() const { return m_path; }
    void setPath(QString text) { m_path = std::move(text); }
    const QString& host() const { return m_host; }
    void setHost(QString text) { m_host = std::move(text); }
    const QString& maxEarlyData() const { return m_maxEarlyData; }
    void setMaxEarlyData(QString text) { m_maxEarlyData = std::move(text); }
    const QString& earlyDataHeaderName() const { return m_earlyDataHeaderName; }
    void setEarlyDataHeaderName(QString text) { m_earlyDataHeaderName = std::move(text); }
    bool acceptsProxyProtocol() const { return m_acceptProxyProtocol; }
    void setAcceptProxyProtocol(bool on) { m_acceptProxyProtocol = on; }

    const QList<WebsocketHeader>& headers() const { return m_headers; }
    void setHeaderKey(qsizetype row, QString key);
    void setHeaderValue(qsizetype row, QString value);
    void removeHeader(qsizetype row);
    const QString& keyEntry() const { return m_keyEntry; }
    void setKeyEntry(QString text) { m_keyEntry = std::move(text); }
    const QString& valueEntry() const { return m_valueEntry; }
    void setValueEntry(QString text) { m_valueEntry = std::move(text); }
    // Appends the entry fields as a header when either is typed, then empties them.
    void addHeader();

    FieldErrors validate(const settings::AppLocalizations& texts) override;
    // A header whose Key is typed but not added yet is built in.
    x::transport::protocols::websocket::WebsocketConfig build() const;
    void buildInto(x::TransportConfig& transport) const override;

private:
    x::transport::protocols::websocket::WebsocketConfig m_initial;
    QString m_path;
    QString m_host;
    QString m_maxEarlyData;
    QString m_earlyDataHeaderName;
    bool m_acceptProxyProtocol;
    QList<WebsocketHeader> m_headers;
    QString m_keyEntry;
    QString m_valueEntry;
};

} // namespace nodes
