#pragma once

#include "ConnectionHolder.h"
#include "CustomRouteModeSource.h"

#include <functional>
#include <vector>

namespace shell::testing {

// A home-page holder whose state the test sets; it records every event.
class FakeConnectionHolder final : public ConnectionHolder {
public:
    FakeConnectionHolder();
    const core::ConnectionControllerState& state() const override { return m_state; }
    const engine::ReplayStream<core::ConnectionControllerState>& states() const override { return m_states; }
    void add(core::ConnectionEvent event) override { events.push_back(std::move(event)); }

    // Publishes the changed state and lets the views receive it.
    void change(const std::function<void(core::ConnectionControllerState&)>& edit);

    std::vector<core::ConnectionEvent> events;

private:
    core::ConnectionControllerState m_state;
    engine::ReplayStream<core::ConnectionControllerState> m_states;
};

class RecordingNodeSelection final : public NodeSelectionEvents {
public:
    void manualSelectorModeChosen(settings::ProxySelectorMode mode) override { manualChosen.push_back(mode); }
    void keepSingleSelection() override { ++keepSingle; }
    std::vector<settings::ProxySelectorMode> manualChosen;
    int keepSingle = 0;
};

class FixedCustomRouteModes final : public CustomRouteModeSource {
public:
    QCoro::Task<QList<core::CustomRouteMode>> allCustomRouteModes() override { co_return rows; }
    engine::Subscription watchCustomRouteModes(RowsHandler onRows) override {
        watcher = std::move(onRows);
        watcher(rows);
        return engine::Subscription([this] { watcher = nullptr; });
    }
    // The table changed: the watcher gets the new rows.
    void push(QList<core::CustomRouteMode> next) {
        rows = std::move(next);
        if (watcher) watcher(rows);
    }
    QList<core::CustomRouteMode> rows;
    RowsHandler watcher;
};

} // namespace shell::testing
