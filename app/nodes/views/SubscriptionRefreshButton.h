#pragma once

#include "NodeSource.h"
#include "Subscription.h"

#include <QToolButton>

namespace ui {
class BusyIndicator;
}

namespace nodes {

class SubscriptionController;
struct SubscriptionControllerState;

// The update button of one subscription: disabled while the update of all subscriptions or its
// own update runs; a progress circle stands in for its icon only during its own update.
class SubscriptionRefreshButton final : public QToolButton {
    Q_OBJECT
public:
    SubscriptionRefreshButton(db::SubscriptionInfo subscription, SubscriptionController& controller,
                              QWidget* parent = nullptr);
    ~SubscriptionRefreshButton() override;

    const db::SubscriptionInfo& subscription() const { return m_subscription; }
    bool isShowingProgress() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyState(const SubscriptionControllerState& state);
    void applyIcon();

    db::SubscriptionInfo m_subscription;
    SubscriptionController& m_controller;
    ui::BusyIndicator* m_progress;
    engine::Subscription m_states;
};

} // namespace nodes
