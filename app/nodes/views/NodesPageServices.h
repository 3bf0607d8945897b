#pragma once

#include "StoredReferences.h"

#include "EditorPlace.h"

#include "ConnectionControllerState.h"

#include "Stream.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace db {
class OutboundRepository;
}

namespace nodes {

class NodeListPort;
class SubscriptionController;
class SubscriptionUpdateSettings;

// What the subscriptions segment works with besides the node list.
struct SubscriptionsPageServices {
    SubscriptionController& controller;
    SubscriptionUpdateSettings& settings;
};

// What the nodes page works with; all of it outlives the page.
struct NodesPageServices {
    NodeListPort& nodeList;  // the node list controller
    const engine::ReplayStream<core::ConnectionControllerState>& connection;
    db::OutboundRepository& repository;  // the chain editor reads the nodes a hop can be made of
    // Where an edit opens and where the window's known width is kept, asked at the time; none
    // before the window has its views (the width is then unknown, so narrow).
    std::function<std::optional<EditorPlace>()> place;
    // Opens the add menu under `anchor`; empty: the add button is disabled.
    std::function<void(QWidget& anchor, bool compact)> addNodes{};
    // Asks for a line of text under `title`, none when cancelled; empty: "Add Group" is disabled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget& parent, QString title)> promptText{};
    // None: the subscriptions segment stays empty and no refresh button joins the top bar.
    std::optional<SubscriptionsPageServices> subscriptions{};
    // What to ask before nodes, a group or a subscription (keys: ids or the name) are deleted,
    // when something still uses them; empty when nothing does. Empty function: nothing is looked up.
    std::function<QCoro::Task<QString>(core::StoredKind kind, QStringList keys)> deleteQuestion{};
};

} // namespace nodes
