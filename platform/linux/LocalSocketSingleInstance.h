#pragma once

#include "SingleInstance.h"
#include "linux/HandOverServer.h"

#include <QString>

#include <memory>

class QLockFile;

namespace platform::linux {

// A per-user single instance: a lock file decides who is first (atomic, and a lock left by a
// dead process is taken over), and a local socket only the user may open carries the
// hand-over (HandOverServer says how).
class LocalSocketSingleInstance final : public SingleInstance {
public:
    static constexpr qint64 kMaxMessageBytes = HandOverServer::kMaxMessageBytes;

    explicit LocalSocketSingleInstance(QString socketPath, HandOverLimits limits = {});
    ~LocalSocketSingleInstance() override;

    // <runtime folder>/<name>.instance; the runtime folder is XDG_RUNTIME_DIR, which is the
    // user's own, or a per-user folder that Qt makes under the temporary folder.
    static QString defaultSocketPath(const QString& name);

    bool claim() override;
    bool handOver(const QString& text, HandOverWait wait) override;
    std::optional<qint64> runningPeer() const override { return m_peer; }
    engine::Stream<QString> handOvers() const override { return m_handOvers; }

    QString socketPath() const { return m_socketPath; }

private:
    QString m_socketPath;
    HandOverLimits m_limits;
    std::optional<qint64> m_peer;
    engine::Stream<QString> m_handOvers;
    std::unique_ptr<QLockFile> m_lock;
    // After the lock, so it closes first: a socket file removed after the lock went could be a
    // new instance's.
    std::unique_ptr<HandOverServer> m_server;
};

} // namespace platform::linux
