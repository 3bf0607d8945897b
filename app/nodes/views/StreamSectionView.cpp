/*
 * Builds the rows of a node form's transport and security settings. The entry point adds a
 * transport choice, then rows for whichever transport parts the form returns as non-null, then a
 * security choice handled the same way. Text and toggle edits go straight into the form through
 * callbacks. Edits that change which rows exist, such as another transport, another security or an
 * added or removed header, change the form first and then call rebuild, so the new rows are read
 * from the new state.
 */
#include "FieldRows.h"
#include "FormPartViews.h"

#include "GrpcTransportForm.h"
#include "HttpUpgradeTransportForm.h"
#include "KcpTransportForm.h"
#include "ProtocolForm.h"
#include "TcpTransportForm.h"
#include "WebsocketTransportForm.h"

namespace nodes {
namespace {

// The six KCP numbers differ only in field, key and label, so one table drives them and a new
// number needs just one more entry. The rows appear in table order.
void buildKcp(const FieldRows& rows, KcpTransportForm& form) {
    using Field = KcpTransportForm::Field;
    const struct {
        Field field;
        const char* key;
        const char* label;
    } numbers[] = {
        {Field::mtu, "mtu", "MTU"},
        {Field::tti, "tti", "TTI"},
        {Field::uplinkCapacity, "uplinkCapacity", "Uplink Capacity"},
        {Field::downlinkCapacity, "downlinkCapacity", "Downlink Capacity"},
        {Field::readBuffer, "readBuffer", "Read Buffer Size"},
        {Field::writeBuffer, "writeBuffer", "Write Buffer Size"},
    };
    for (const auto& number : numbers) {
        // Copied out of the table so the callback holds the value itself; the table is local and
        // is gone by the time the user types.
        const Field field = number.field;
        rows.text(QString::fromLatin1(number.key), QString::fromLatin1(number.label), form.text(field),
                  [&form, field](const QString& t) { form.setText(field, t); }, numericField());
    }
}

// Names may repeat here, so each row is its place in the list.
void buildWebsocketHeaders(const FieldRows& rows, WebsocketTransportForm& form) {
    // The callback runs long after this function returns, so it keeps its own copy of rows and
    // only a reference to the form, which must outlive the rows.
    rows.title(QStringLiteral("headers"), QStringLiteral("Headers"), [&form, rows] {
        form.addHeader();
        rows.rebuild();
    });
    // Each pass makes one line with a name, a value and a remove button, all bound to index i. For
    // i = 1 the keys are headers.1.name, headers.1.value and headers.1.remove.
    for (qsizetype i = 0; i < form.headers().size(); ++i) {
        const FieldRows line = rows.sideBySide();
        const QString row = QStringLiteral("headers.%1.").arg(i);
        line.text(row + QStringLiteral("name"), QStringLiteral("Name"), form.headers()[i].key,
                  [&form, i](const QString& t) { form.setHeaderKey(i, t); });
        line.text(row + QStringLiteral("value"), QStringLiteral("Value"), form.headers()[i].value,
                  [&form, i](const QString& t) { form.setHeaderValue(i, t); });
        // Removing a header shifts the later ones down: of three headers, removing index 1 makes
        // the old index 2 the new index 1. The callbacks of the remaining rows still hold the old
        // indexes, so the rebuild has to follow at once.
        line.removeButton(row + QStringLiteral("remove"), [&form, i, rows] {
            form.removeHeader(i);
            rows.rebuild();
        });
    }
    // This line is separate from the list above: its two texts live in the form as keyEntry and
    // valueEntry, and its keys carry no index. It is built even when there are no headers.
    const FieldRows entry = rows.sideBySide();
    entry.text(QStringLiteral("headers.key"), QStringLiteral("Key"), form.keyEntry(),
               [&form](const QString& t) { form.setKeyEntry(t); });
    entry.text(QStringLiteral("headers.value"), QStringLiteral("Value"), form.valueEntry(),
               [&form](const QString& t) { form.setValueEntry(t); });
}

void buildWebsocket(const FieldRows& rows, WebsocketTransportForm& form) {
    rows.text(QStringLiteral("path"), QStringLiteral("Path"), form.path(), [&form](const QString& t) { form.setPath(t); });
    rows.text(QStringLiteral("host"), QStringLiteral("Host"), form.host(), [&form](const QString& t) { form.setHost(t); });
    // The early data size is passed to the form as text, like the other fields; numericField is
    // what sets this row apart from the plain ones.
    rows.text(QStringLiteral("maxEarlyData"), QStringLiteral("Max Early Data"), form.maxEarlyData(),
              [&form](const QString& t) { form.setMaxEarlyData(t); }, numericField());
    rows.text(QStringLiteral("earlyDataHeaderName"), QStringLiteral("Early Data Header Name"),
              form.earlyDataHeaderName(), [&form](const QString& t) { form.setEarlyDataHeaderName(t); });
    buildWebsocketHeaders(rows, form);
    rows.toggle(QStringLiteral("acceptProxyProtocol"), rows.texts().text(QStringLiteral("接受 PROXY 协议"), QStringLiteral("Accept Proxy Protocol")),
                form.acceptsProxyProtocol(), [&form](bool on) { form.setAcceptProxyProtocol(on); });
}

} // namespace

void buildStreamSection(const FieldRows& rows, ProtocolForm& form) {
    // Labels are made in the same order as this list, so a position in the choice is also an index
    // into the list. The callback captures the list by value to map the picked position back to
    // its transport.
    const QList<ProtocolForm::Transport> transports = form.transportChoices();
    QStringList transportLabels;
    for (const auto transport : transports) transportLabels << transportLabel(transport);
    // The current transport is given by its position; indexOf yields -1 when the form's transport
    // is not among the choices offered.
    rows.choice(QStringLiteral("transport"), rows.texts().text(QStringLiteral("协议"), QStringLiteral("Protocol")),
                transportLabels, transports.indexOf(form.transport()), [&form, rows, transports](qsizetype i) {
                    form.selectTransport(transports[i]);
                    rows.rebuild();
                });
    if (form.isTransportReadOnly()) {
        rows.note(QStringLiteral("transportKept"),
                  rows.texts().text(QStringLiteral("此传输方式按原样保存；选择其他传输方式以替换它"),
                                    QStringLiteral("This transport is saved as stored; choose another to replace it")));
    }
    // A part's pointer is tested before its rows are built. The callbacks keep that raw pointer,
    // so they may run only while the form still holds the part.
    if (auto* tcp = form.tcp()) {
        rows.part(QStringLiteral("tcp")).toggle(QStringLiteral("acceptProxyProtocol"), rows.texts().text(QStringLiteral("接受 PROXY 协议"), QStringLiteral("Accept Proxy Protocol")),
                                               tcp->acceptsProxyProtocol(),
                                               [tcp](bool on) { tcp->setAcceptProxyProtocol(on); });
    }
    if (auto* kcp = form.kcp()) buildKcp(rows.part(QStringLiteral("kcp")), *kcp);
    if (auto* websocket = form.websocket()) buildWebsocket(rows.part(QStringLiteral("websocket")), *websocket);
    if (auto* grpc = form.grpc()) {
        rows.part(QStringLiteral("grpc")).text(QStringLiteral("serviceName"), QStringLiteral("Service Name"),
                                              grpc->serviceName(), [grpc](const QString& t) { grpc->setServiceName(t); });
    }
    // HTTP upgrade has the same rows as WebSocket, since its form exposes a WebSocket form; only
    // the part name differs. A row added to buildWebsocket therefore shows up for both transports.
    if (auto* upgrade = form.httpUpgrade()) buildWebsocket(rows.part(QStringLiteral("httpupgrade")), upgrade->websocket());
    if (auto* xhttp = form.splitHttp()) buildSplitHttpPart(rows.part(QStringLiteral("splithttp")), *xhttp);

    // Fixes the order shown, with notSet last. The labels, the current position and the callback
    // all index this one list, so reordering it here is enough.
    const QList<StreamSecurity> securities{StreamSecurity::tls, StreamSecurity::reality, StreamSecurity::notSet};
    QStringList securityLabels;
    for (const auto security : securities) securityLabels << securityLabel(security);
    rows.choice(QStringLiteral("security"), rows.texts().text(QStringLiteral("安全"), QStringLiteral("Security")),
                securityLabels, securities.indexOf(form.security()),
                [&form, rows, securities](qsizetype i) {
                    // The form must switch first, because the rebuild decides from form.tls() and
                    // form.reality() which security rows to create.
                    form.selectSecurity(securities[i]);
                    rows.rebuild();
                });
    if (auto* tls = form.tls()) buildTlsPart(rows.part(QStringLiteral("tls")), *tls);
    if (auto* reality = form.reality()) buildRealityPart(rows.part(QStringLiteral("reality")), *reality);
}

} // namespace nodes
