/*
 * Gathers the pieces of one length-prefixed message and latches after its single verdict, so later
 * calls change nothing.
 */
#include "linux/HandOverFrame.h"

#include <QtEndian>

namespace platform::linux {

HandOverFrameReader::Status HandOverFrameReader::append(const QByteArray& bytes) {
    if (m_isFinished) return Status::finished;
    m_buffer.append(bytes);
    if (m_buffer.size() < 4) return Status::incomplete;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Checked on the prefix alone, so an oversized message is refused without waiting for its
    // body.
    if (length > m_maxMessageBytes) {
        m_buffer.clear();
        m_isFinished = true;
        return Status::tooLong;
    }
    if (m_buffer.size() < 4 + static_cast<qsizetype>(length)) return Status::incomplete;
    m_message = QString::fromUtf8(m_buffer.constData() + 4, static_cast<qsizetype>(length));
    m_buffer.clear();
    m_isFinished = true;
    return Status::complete;
}

} // namespace platform::linux
