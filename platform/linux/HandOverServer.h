#pragma once

#include "Stream.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace platform::linux {

// What a later start may take of the running instance.
struct HandOverLimits {
    std::chrono::milliseconds messageDeadline = std::chrono::seconds(2);  // for a connection's whole message
    int maxConnections = 16;                                              // served at once
};

// The running instance's end of the hand-over socket. A connection carries one message, a
// 32-bit big-endian length and UTF-8 text, which goes to handOvers and is confirmed with one
// byte. When the server stops listening (Qt closes it when an accept fails, as it does once the
// process is out of file descriptors) it listens again as soon as it can.
//
// A later start is one process with one connection. When all places are taken, a connection
// whose process, even with it, holds fewer places than the process holding the most takes that
// one's oldest unanswered place; other connections are closed. So a process that holds many
// connections open without a word cannot keep a start out.
class HandOverServer {
public:
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    static constexpr char kConfirmation = '\x06';

    HandOverServer(QString socketPath, HandOverLimits limits, engine::Stream<QString> handOvers);
    ~HandOverServer();
    HandOverServer(const HandOverServer&) = delete;
    HandOverServer& operator=(const HandOverServer&) = delete;

    // Throws AppError when the socket cannot be made.
    void listen();

private:
    bool tryListen();
    void listenAgain();
    void retryListenLater();
    void acceptConnections();
    bool makeRoomFor(qint64 peer);
    void serve(QLocalSocket* socket, qint64 peer);

    struct Connection {
        QLocalSocket* socket;
        qint64 peer;  // process id, -1 when unknown
        bool answered = false;
    };

    QString m_socketPath;
    HandOverLimits m_limits;
    engine::Stream<QString> m_handOvers;
    std::vector<Connection> m_connections;  // oldest first
    bool m_isRetrying = false;
    std::unique_ptr<QLocalServer> m_server;  // last: its sockets report to the members above
};

} // namespace platform::linux
