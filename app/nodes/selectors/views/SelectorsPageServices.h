#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace core {
class CoreController;
class MessageHost;
} // namespace core

namespace db {
class AppDatabase;
class OutboundRepository;
} // namespace db

namespace settings {
class LanguageController;
}

namespace nodes {

class NodeListPort;

// What the selectors page works with; all of it outlives the page.
struct SelectorsPageServices {
    db::AppDatabase& database;
    db::OutboundRepository& repository; // the pickers and the chain read nodes through it
    NodeListPort& nodeList;             // its views: the node groups, then the subscriptions
    core::CoreController& core;
    core::MessageHost& messages;
    const settings::LanguageController& language;
    // Asks for a new selector's name under `title` with `note`; none when cancelled. Empty: the
    // kit's text prompt over the page's window.
    std::function<QCoro::Task<std::optional<QString>>(QWidget& parent, QString title, QString note)> promptText{};
    // The home page's node selection card, which stands for the proxy selector; made as the
    // page's child. Empty: the proxy selector is left out of the grid.
    std::function<QWidget*(QWidget& parent)> proxySelectorCard{};
};

} // namespace nodes
