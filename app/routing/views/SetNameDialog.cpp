/*
 * Awaits the shared text prompt with the set-name hint and hands back its answer; parent must
 * outlive the wait.
 */
#include "SetNameDialog.h"

#include "RoutingMessages.h"

#include "PromptTextDialog.h"

namespace routing {

QCoro::Task<std::optional<QString>> setNameDialog(QWidget& parent, QString title, settings::AppLocalizations texts) {
    const std::optional<QString> hint = messages::setNameTaken(texts);
    co_return co_await ui::promptTextDialog(parent, std::move(title), hint, texts);
}

} // namespace routing
