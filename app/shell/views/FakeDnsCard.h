#pragma once

#include "Card.h"
#include "ConnectionControllerState.h"

#include "Subscription.h"

namespace shell {

class ConnectionHolder;
class ToggleSwitch;

// The fake-DNS switch; it takes no space unless the inbound mode is TUN.
class FakeDnsCard final : public Card {
    Q_OBJECT
public:
    explicit FakeDnsCard(ConnectionHolder& holder, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return m_switch; }

private:
    void applyState(const core::ConnectionControllerState& state);

    ConnectionHolder& m_holder;
    ToggleSwitch* m_switch;
    engine::Subscription m_subscription;
};

} // namespace shell
