#include "CapturedQtMessages.h"

namespace engine::testing {
namespace {

// Qt's handler is a plain function: it finds the recorder's lines through this one pointer.
QStringList* recording = nullptr;

void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (recording) recording->append(message);
}

} // namespace

CapturedQtMessages::CapturedQtMessages() : m_previous(qInstallMessageHandler(record)) {
    Q_ASSERT(!recording);
    recording = &m_lines;
}

CapturedQtMessages::~CapturedQtMessages() {
    qInstallMessageHandler(m_previous);
    recording = nullptr;
}

} // namespace engine::testing
