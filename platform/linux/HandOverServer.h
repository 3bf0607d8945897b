#pragma once

#include "Stream.h"

#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform::linux {

// What a later start may take of the running instance.
struct HandOverLimits {
    std::chrono::milliseconds messageDeadline = std::chrono::seconds(2);  // for a connection's whole message
    int maxConnections = 16;                                              // more are closed when accepted
};

// The running instance's end of the hand-over socket. A connection carries one message, a
// 32-bit big-endian length and UTF-8 text, which goes to handOvers and is confirmed with one
// byte. When the server stops listening (Qt closes it when an accept fails, as it does once the
// process is out of file descriptors) it listens again as soon as it can.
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
    void serve(QLocalSocket* socket);

    QString m_socketPath;
    HandOverLimits m_limits;
    engine::Stream<QString> m_handOvers;
    int m_connections = 0;
    bool m_isRetrying = false;
    std::unique_ptr<QLocalServer> m_server;  // last: its sockets report to the members above
};

} // namespace platform::linux
