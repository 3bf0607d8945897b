#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

namespace engine::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests and demos: fixed replies by path or a handler
// that answers each request, a record of every request, replies that stop short of their
// announced length, come late or never come.
class LocalHttpServer final : public QObject {
public:
    struct Request {
        QByteArray method;
        QString path;                          // with its query, as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };
    struct Reply {
        Reply() = default;
        Reply(int status_, QByteArray body_, qsizetype cutAfter_ = -1, std::chrono::milliseconds delay_ = {})
            : status(status_), body(std::move(body_)), cutAfter(cutAfter_), delay(delay_) {}

        int status = 200;
        QByteArray body;
        // Announce the whole body but send only this many bytes, then close.
        qsizetype cutAfter = -1;
        QList<std::pair<QByteArray, QByteArray>> headers;
        std::chrono::milliseconds delay{0};
        // Read the request and never answer.
        bool hang = false;
    };
    // Answers a request; none falls back to the fixed replies.
    using Handler = std::function<std::optional<Reply>(const Request&)>;

    // port 0: any free port.
    explicit LocalHttpServer(quint16 port = 0);

    void serve(const QString& path, Reply reply) { m_replies.insert(path, std::move(reply)); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QUrl url(const QString& path) const;
    quint16 port() const { return m_server.serverPort(); }
    // The paths asked for, in order.
    const QStringList& requests() const { return m_requests; }
    const QList<Request>& recorded() const { return m_recorded; }
    int requestCount(const QString& path) const { return static_cast<int>(m_requests.count(path)); }

private:
    void accept();
    void readFrom(QTcpSocket& socket);
    void respond(QTcpSocket& socket, const Request& request);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
    Handler m_handler;
    QStringList m_requests;
    QList<Request> m_recorded;
};

} // namespace engine::testing
