#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace google::protobuf {
class MessageLite;
}

namespace core::testing {

// The development core's test exports, found on the same handle as the application's loader
// opens (dlopen gives one library per path). Refusals throw engine::AppError with the core's text.
// A TUN start makes no adapter (control "tunAdapter") unless a test switches it on.
class DevcoreControls {
public:
    explicit DevcoreControls(const QString& libraryPath);
    ~DevcoreControls();
    DevcoreControls(const DevcoreControls&) = delete;
    DevcoreControls& operator=(const DevcoreControls&) = delete;

    // Back to the core's defaults, without the TUN adapter.
    void reset();
    void configure(const QString& json);
    void configure(const QJsonObject& controls);
    void triggerExit(const QString& text);
    void pushCommunicate(const google::protobuf::MessageLite& message);
    // A UserLogMessage to every open user-log stream; refused when none is open.
    void pushUserLog(const google::protobuf::MessageLite& message);
    // Starts the core's seeded user-log records (the keys of XDevcoreGenerateUserLog).
    void generateUserLog(const QJsonObject& plan);

    QJsonArray journal() const;
    // The names of the journal's entries among those given, in order.
    QStringList calls(const QStringList& among) const;
    // The tunnel's exports in the order they were called.
    QStringList tunnelCalls() const { return calls({QStringLiteral("Start"), QStringLiteral("Stop")}); }
    // The requests of every entry with that name, in order.
    QList<QJsonObject> requests(const QString& name) const;
    int count(const QString& name) const;
    QJsonObject state() const;
    // The running core's geo digest (state's core.live.geoDigest) without building the whole state.
    QString geoDigest() const;
    // How many geo states the running core has taken in (-1 when none runs): cheap to poll.
    std::int64_t geoChanges() const;
    // The notification streams the running core holds open; 0 when no core runs.
    int communicateStreams() const;
    // The calls of the RPC the core is serving now, those still in an injected delay included.
    int openCalls(const QString& rpc) const;
    // The user-log streams a push reaches; 0 when no core runs.
    int userLogStreams() const;
    // Buffers the library handed out and has not had back.
    std::int64_t outstanding() const;

private:
    void* symbol(const char* name) const;
    QString take(char* text) const;
    void requireEmpty(char* error) const;
    void withoutTunAdapter();

    void* m_handle = nullptr;
};

} // namespace core::testing
