#pragma once

#include "Card.h"
#include "ConnectionControllerState.h"

#include "Subscription.h"

namespace ui {
class ToggleSwitch;
} // namespace ui

namespace shell {

class ConnectionHolder;

// The fake-DNS switch; it takes no space unless the inbound mode is TUN.
class FakeDnsCard final : public ui::Card {
    Q_OBJECT
public:
    explicit FakeDnsCard(ConnectionHolder& holder, QWidget* parent = nullptr);
    ui::ToggleSwitch* toggle() const { return m_switch; }

private:
    void applyState(const core::ConnectionControllerState& state);

    ConnectionHolder& m_holder;
    ui::ToggleSwitch* m_switch;
    engine::Subscription m_subscription;
};

} // namespace shell
