#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A tiny HTTP/1.1 server on 127.0.0.1 for download tests: fixed replies by path, a log of the
// paths asked for, and replies that stop short of their announced length.
class LocalHttpServer final : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        // Announce the whole body but send only this many bytes, then close.
        qsizetype cutAfter = -1;
    };

    LocalHttpServer();

    void serve(const QString& path, Reply reply) { m_replies.insert(path, std::move(reply)); }
    QUrl url(const QString& path) const;
    const QStringList& requests() const { return m_requests; }
    int requestCount(const QString& path) const { return static_cast<int>(m_requests.count(path)); }

private:
    void accept();
    void respond(QTcpSocket& socket, const QByteArray& requestLine);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
    QStringList m_requests;
};
