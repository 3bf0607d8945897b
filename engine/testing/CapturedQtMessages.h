#pragma once

#include <QStringList>

namespace engine::testing {

// Records Qt's warnings and messages (qWarning and the like, Qt's own among them) in place of
// the installed handler while it lives. One at a time.
class CapturedQtMessages {
public:
    CapturedQtMessages();
    ~CapturedQtMessages();
    CapturedQtMessages(const CapturedQtMessages&) = delete;
    CapturedQtMessages& operator=(const CapturedQtMessages&) = delete;

    const QStringList& lines() const { return m_lines; }
    // The recorded lines that contain part.
    QStringList containing(const QString& part) const { return m_lines.filter(part); }

private:
    QStringList m_lines;
    QtMessageHandler m_previous;
};

} // namespace engine::testing
