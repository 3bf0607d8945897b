#pragma once

#include "SingleInstance.h"

#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QObject;

namespace platform::linux {

// A per-user single instance: a lock file decides who is first (atomic, and a lock left by a
// dead process is taken over), and a local socket only the user may open carries the
// hand-over. Each message is a 32-bit big-endian length and UTF-8 text; the running instance
// confirms it with one byte.
class LocalSocketSingleInstance final : public SingleInstance {
public:
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    explicit LocalSocketSingleInstance(QString socketPath);
    ~LocalSocketSingleInstance() override;

    // <runtime folder>/<name>.instance; the runtime folder is XDG_RUNTIME_DIR, which is the
    // user's own, or a per-user folder that Qt makes under the temporary folder.
    static QString defaultSocketPath(const QString& name);

    bool claim() override;
    bool handOver(const QString& text, std::chrono::milliseconds timeout) override;
    engine::Stream<QString> handOvers() const override { return m_handOvers; }

    QString socketPath() const { return m_socketPath; }

private:
    void acceptConnections();

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    engine::Stream<QString> m_handOvers;
};

} // namespace platform::linux
