#include "LocalHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace engine::testing {

namespace {
QByteArray reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

constexpr const char* kBuffer = "httpBuffer";
} // namespace

LocalHttpServer::LocalHttpServer(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port)) throw std::runtime_error("cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(*socket); });
    }
}

// One request per connection: the head, then as much body as Content-Length announces.
void LocalHttpServer::readFrom(QTcpSocket& socket) {
    QByteArray buffer = socket.property(kBuffer).toByteArray() + socket.readAll();
    socket.setProperty(kBuffer, buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() - headEnd - 4 < length) return;
    request.body = buffer.mid(headEnd + 4, length);
    socket.setProperty(kBuffer, QVariant());
    disconnect(&socket, &QTcpSocket::readyRead, nullptr, nullptr);
    respond(socket, request);
}

void LocalHttpServer::respond(QTcpSocket& socket, const Request& request) {
    m_requests.append(request.path);
    m_recorded.append(request);
    std::optional<Reply> answer = m_handler ? m_handler(request) : std::nullopt;
    const Reply reply = answer ? *answer : m_replies.value(request.path, Reply{404, "not found"});
    if (reply.hang) return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    const QByteArray payload = head + (reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body);
    QPointer<QTcpSocket> target(&socket);
    auto send = [target, payload] {
        if (!target) return;
        target->write(payload);
        target->disconnectFromHost();
    };
    if (reply.delay.count() > 0)
        QTimer::singleShot(reply.delay, &socket, send);
    else
        send();
}

} // namespace engine::testing
