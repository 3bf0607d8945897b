#include "SubscriptionLinkAdder.h"

#include "SubscriptionController.h"

namespace host {

void SubscriptionLinkAdder::addSubscription(const QString& name, const QString& url) {
    m_controller.handle(nodes::AddSubscription{name, url});
}

} // namespace host
