/*
 * Turns queued events and core status changes into log items and published states. Events go
 * through the UI loop to one handler, which changes the settings, the filter or the subscription;
 * state changes then reach listeners through one publishing step. Two buffers are kept in step:
 * the full log, and a view that is that same buffer while the filter is open and a separate
 * filtered copy otherwise. Code that changes the filter or clears the log must set the view before
 * it publishes.
 */
#include "ConnectionLogController.h"

#include "HandlerNames.h"

#include "Clock.h"
#include "CoreController.h"
#include "Detach.h"
#include "Executor.h"
#include "SettingsStore.h"
#include "XStatus.h"

namespace logs {

ConnectionLogController::ConnectionLogController(ConnectionLogServices services)
    : m_services(services), m_full(std::make_shared<LogRingBuffer>()), m_view(m_full) {
    m_state.enabled = m_services.settings.enableLog();
    m_state.view = m_full;
    m_state.showApp = m_services.settings.showApp();
    m_state.showHandler = m_services.settings.showHandler();
    // Pushed at revision 0, so that a listener that comes before the first event already has a
    // state to get.
    m_states.push(m_state);
    add(ConnectionLogInitialized{});
}

ConnectionLogController::~ConnectionLogController() { endSubscription(); }

void ConnectionLogController::add(ConnectionLogEvent event) {
    // The weak pointer is tested when the posted call runs, so an event still queued when the
    // controller is destroyed is dropped without touching it.
    engine::postToUi([this, alive = std::weak_ptr<int>(m_alive), event = std::move(event)] {
        if (alive.lock()) handle(event);
    });
}

QCoro::Task<QString> ConnectionLogController::getHandlerName(QString tag) {
    return m_services.names.handlerName(std::move(tag));
}

void ConnectionLogController::handle(const ConnectionLogEvent& event) {
    const auto invert = [this](bool ConnectionLogFilter::*flag) {
        ConnectionLogFilter filter = m_state.filter;
        filter.*flag = !(filter.*flag);
        applyLogFilter(std::move(filter));
    };
    // A new event type needs its own branch here: without one it compiles and is silently ignored.
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ConnectionLogInitialized>) {
                m_statusSubscription = m_services.core.statusStream().subscribe(
                    [this](const core::CoreStatusEvent& status) { onCoreStatus(status.status); });
            } else if constexpr (std::is_same_v<E, UserLogSubscribeRequested>) {
                engine::detach(subscribeUserLog(), QStringLiteral("UserLogSubscribeRequested"));
            } else if constexpr (std::is_same_v<E, LogEnabledChanged>) {
                onLogEnabledChanged(e.enabled);
            } else if constexpr (std::is_same_v<E, ShowDirectToggled>) {
                invert(&ConnectionLogFilter::showDirect);
            } else if constexpr (std::is_same_v<E, ShowProxyToggled>) {
                invert(&ConnectionLogFilter::showProxy);
            } else if constexpr (std::is_same_v<E, ShowRejectToggled>) {
                invert(&ConnectionLogFilter::showReject);
            } else if constexpr (std::is_same_v<E, ProblemsOnlyToggled>) {
                invert(&ConnectionLogFilter::problemsOnly);
            } else if constexpr (std::is_same_v<E, LogSearchChanged>) {
                // The ticket is raised before the wait starts, which makes the searches still
                // waiting stale. Typing "a" and then "ab" within 500 ms gives tickets 1 and 2, and
                // only 2 is applied.
                engine::detach(applySearchLater(++m_searchTicket, e.text), QStringLiteral("LogSearchChanged"));
            } else if constexpr (std::is_same_v<E, ShowAppChanged>) {
                m_services.settings.setShowApp(e.show);
                publish([&](ConnectionLogState& s) { s.showApp = e.show; });
                engine::detach(m_services.core.toggleLogAppId(e.show), QStringLiteral("toggleLogAppId"));
            } else if constexpr (std::is_same_v<E, ShowHandlerChanged>) {
                m_services.settings.setShowHandler(e.show);
                publish([&](ConnectionLogState& s) { s.showHandler = e.show; });
            }
        },
        event);
}

// Sets view and revision after the change has run, so a change cannot set them itself. An empty
// change is enough to announce new buffer content. The member state is replaced before the push,
// so a listener that calls state() sees what it was just given.
void ConnectionLogController::publish(const std::function<void(ConnectionLogState&)>& change) {
    ConnectionLogState next = m_state;
    change(next);
    next.view = m_view;
    next.revision = m_state.revision + 1;
    m_state = next;
    m_states.push(std::move(next));
}

void ConnectionLogController::applyLogFilter(ConnectionLogFilter filter) {
    // Takes the filter as an argument because the state still holds the old one. It must run
    // before the publish, which copies the view pointer into the new state.
    rebuildView(filter);
    publish([&](ConnectionLogState& s) { s.filter = std::move(filter); });
}

void ConnectionLogController::rebuildView(const ConnectionLogFilter& filter) {
    if (filter.isOpen()) {
        m_view = m_full;
        return;
    }
    m_view = std::make_shared<LogRingBuffer>();
    for (const ConnectionLogItem& item : *m_full)
        if (filterAccepts(filter, item)) m_view->append(item);
}

// With an open filter both pointers name one buffer, so a second append would list the item twice.
// Otherwise the full log also gets the items that fail, so that a later, wider filter can find
// them.
bool ConnectionLogController::appendLogItem(ConnectionLogItem item) {
    if (m_state.filter.isOpen()) {
        m_full->append(std::move(item));
        return true;
    }
    const bool accepted = filterAccepts(m_state.filter, item);
    if (accepted) m_view->append(item);
    m_full->append(std::move(item));
    return accepted;
}

void ConnectionLogController::onCoreStatus(core::YxStatus status) {
    switch (status) {
    case core::YxStatus::disconnected:
    case core::YxStatus::disconnecting: endSubscription(); break;
    case core::YxStatus::connected:
        // Queued, so the status row below is in the log before the subscription begins to open.
        if (m_state.enabled) add(UserLogSubscribeRequested{});
        break;
    case core::YxStatus::connecting: break;
    default: return;  // later values leave no row
    }
    // The full log only: the row is listed while the filter is open and never while it is not.
    m_full->append(ConnectionStatusLogEntry{m_services.clock.now(), core::xStatusOf(status)});
    publish([](ConnectionLogState&) {});
}

void ConnectionLogController::onLogEnabledChanged(bool enabled) {
    m_services.settings.setEnableLog(enabled);
    // Clearing in place also empties an open view, which is the same buffer. A filtered view holds
    // copies of its own and needs a new, empty buffer.
    m_full->clear();
    m_view = m_state.filter.isOpen() ? m_full : std::make_shared<LogRingBuffer>();
    publish([&](ConnectionLogState& s) { s.enabled = enabled; });
    // Without a connection the stored flag is enough: the next connected status reads it and asks
    // for the stream.
    if (m_services.core.status() != core::YxStatus::connected) return;
    if (enabled) {
        add(UserLogSubscribeRequested{});
    } else {
        endSubscription();
        engine::detach(m_services.core.toggleUserLog(false), QStringLiteral("toggleUserLog"));
    }
}

QCoro::Task<> ConnectionLogController::applySearchLater(std::uint64_t ticket, QString text) {
    // Copied before the wait, because afterwards even reading a member is allowed only once the
    // controller is known to exist.
    const std::weak_ptr<int> alive = m_alive;
    co_await m_services.clock.sleep(kSearchDebounce);
    if (!alive.lock() || ticket != m_searchTicket) co_return;  // gone, or a later search came
    // Reads the filter after the wait, so a toggle made during the 500 ms is kept and just the
    // text is replaced.
    ConnectionLogFilter filter = m_state.filter;
    filter.searchText = std::move(text);
    applyLogFilter(std::move(filter));
}

} // namespace logs
