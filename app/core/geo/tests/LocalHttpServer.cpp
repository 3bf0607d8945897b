/*
 * Answers each connection with one fixed reply and closes it. Incoming lines are read until the
 * blank line that ends the headers, then the path is logged and its reply sent.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

#include <stdexcept>

namespace {
QByteArray reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer() {
    // Port 0 lets the system pick a free port, which url() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::accept() {
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                // Headers may arrive over several signals, so the request line is kept on the
                // socket.
                if (!socket->property("requestLine").isValid()) {
                    socket->setProperty("requestLine", line);
                } else if (line.trimmed().isEmpty()) {
                    respond(*socket, socket->property("requestLine").toByteArray());
                    return;
                }
            }
        });
    }
}

void LocalHttpServer::respond(QTcpSocket& socket, const QByteArray& requestLine) {
    const QList<QByteArray> parts = requestLine.trimmed().split(' ');
    const QString path = parts.size() >= 2 ? QString::fromUtf8(parts.at(1)) : QString();
    m_requests.append(path);
    const Reply reply = m_replies.value(path, Reply{404, "not found", -1});

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    // Announces the full size even when cutAfter shortens the body, which makes the download end
    // early.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket.write(head);
    socket.write(reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body);
    // Qt closes the socket only after the pending bytes are written.
    socket.disconnectFromHost();
}
