/*
 * Sends a refresh request for one subscription on a click and mirrors the controller's state. The
 * click changes nothing on the button itself: the state that comes back disables it and swaps the
 * icon for the progress circle.
 */
#include "SubscriptionRefreshButton.h"

#include "NodeViewIcons.h"

#include "SubscriptionController.h"

#include "BusyIndicator.h"
#include "MakeChild.h"

#include <QEvent>

namespace nodes {

namespace {
constexpr int kRefreshSide = 30;
constexpr int kRefreshProgressSide = 16;
} // namespace

SubscriptionRefreshButton::SubscriptionRefreshButton(db::SubscriptionInfo subscription,
                                                     SubscriptionController& controller, QWidget* parent)
    : QToolButton(parent), m_subscription(std::move(subscription)), m_controller(controller),
      m_progress(ui::makeChild<ui::BusyIndicator>(this, kRefreshProgressSide, ui::BusyIndicator::Look{1.6, QPalette::ButtonText, false, true})) {
    setObjectName(QStringLiteral("subscriptionRefresh"));
    setAutoRaise(true);
    setFixedSize(kRefreshSide, kRefreshSide);
    setIconSize(QSize(20, 20));
    // An explicit hide keeps the circle from appearing when the button is first shown.
    m_progress->hide();
    connect(this, &QToolButton::clicked, this,
            [this] { m_controller.handle(RefreshSubscription{m_subscription}); });
    applyIcon();
    m_states = m_controller.states().subscribe([this](const SubscriptionControllerState& state) { applyState(state); });
    // Applies the present state at once, so a button created in the middle of an update starts out
    // right.
    applyState(m_controller.state());
}

SubscriptionRefreshButton::~SubscriptionRefreshButton() = default;

// isHidden reads the circle's own flag, so the answer holds even before the button is on screen.
bool SubscriptionRefreshButton::isShowingProgress() const { return !m_progress->isHidden(); }

void SubscriptionRefreshButton::applyState(const SubscriptionControllerState& state) {
    const bool ownUpdate = state.updatingIds.contains(m_subscription.id);
    // While all subscriptions update, the button is disabled but keeps its icon unless its own id
    // is also in updatingIds.
    setEnabled(!state.isUpdatingAll && !state.isAnyUpdatingAll && !ownUpdate);
    m_progress->setVisible(ownUpdate);
    // Has to follow setVisible, because applyIcon picks the icon by whether the circle is hidden.
    applyIcon();
}

void SubscriptionRefreshButton::applyIcon() {
    if (isShowingProgress()) setIcon(QIcon());
    else setIcon(nodeViewIcon(QStringLiteral("refresh"), palette().color(QPalette::Active, QPalette::ButtonText)));
}

void SubscriptionRefreshButton::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    // The circle is in no layout and is centred by hand: in a 30 pixel button, (30 - 16) / 2 puts
    // it at 7, 7.
    m_progress->move((width() - kRefreshProgressSide) / 2, (height() - kRefreshProgressSide) / 2);
}

void SubscriptionRefreshButton::changeEvent(QEvent* event) {
    // The icon is made with the palette's colour, so a palette change needs a new one.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) applyIcon();
    QToolButton::changeEvent(event);
}

} // namespace nodes
