#pragma once

#include <QByteArray>
#include <QString>

namespace platform::linux {

// The one message of a hand-over connection, read as its bytes arrive in pieces of any size:
// a 32-bit big-endian length, then that many bytes of UTF-8 text. Bytes after the message are
// not read: a connection carries one message.
class HandOverFrameReader {
public:
    // finished: the message was read or refused before; later bytes are not read.
    enum class Status { incomplete, complete, tooLong, finished };

    explicit HandOverFrameReader(qint64 maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

    Status append(const QByteArray& bytes);
    // The text once complete; bytes that are not UTF-8 become replacement characters.
    const QString& message() const { return m_message; }

private:
    qint64 m_maxMessageBytes;
    QByteArray m_buffer;
    QString m_message;
    bool m_isFinished = false;
};

} // namespace platform::linux
