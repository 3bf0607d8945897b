#pragma once

#include "Generation.h"
#include "RouteModes.h"

#include "Rows.h"
#include "SettingsTypes.h"

#include "Stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace routing {

class RouteModeActions;

// The chip the route-mode view shows as chosen: a built-in mode, or a custom one by id.
using ChosenRouteMode = std::variant<settings::DefaultRouteMode, std::int64_t>;

struct RouteModeListState {
    QList<db::CustomRouteMode> customModes;  // stored order, new ones last
    ChosenRouteMode chosen = settings::DefaultRouteMode::black;
    bool isLoading = true;
    QString error;  // a failed load shows only this
    bool operator==(const RouteModeListState& other) const;
};

// The route-mode view's list. It starts on black and loads the custom modes; a load that a
// later one superseded is dropped. A list changes only after its write succeeded; a failed
// save reloads the row, so the rules shown are the stored ones. Its view owns it: a task still
// waiting when the view goes ends without touching it.
class RouteModeListModel {
public:
    explicit RouteModeListModel(RouteModeActions& actions);

    QCoro::Task<> load();
    void choose(ChosenRouteMode mode);
    // The new mode joins the list last, unchosen.
    QCoro::Task<> add(std::optional<NewRouteModeChoice> choice);
    // The choice returns to black.
    QCoro::Task<> remove(std::int64_t id);
    QCoro::Task<> save(db::CustomRouteMode edited);

    const RouteModeListState& state() const { return m_state; }
    const engine::ReplayStream<RouteModeListState>& states() const { return m_states; }

private:
    void publish(RouteModeListState next);
    void replaceRow(RouteModeListState& state, const db::CustomRouteMode& row) const;

    RouteModeActions& m_actions;
    Generation m_loads;
    RouteModeListState m_state;
    engine::ReplayStream<RouteModeListState> m_states;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace routing
