#include "LowPriorityCall.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace host {
namespace {

constexpr QEvent::Type kCallEvent = QEvent::User;

} // namespace

LowPriorityCall::LowPriorityCall(std::function<void()> call) : m_call(std::move(call)) {}

void LowPriorityCall::post() {
    // The queue takes the event over.
    QCoreApplication::postEvent(this, std::make_unique<QEvent>(kCallEvent).release(), Qt::LowEventPriority);
}

bool LowPriorityCall::event(QEvent* event) {
    if (event->type() != kCallEvent) return QObject::event(event);
    if (m_call) m_call();
    return true;
}

} // namespace host
