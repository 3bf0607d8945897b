#pragma once

#include "AppLocalizations.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace routing {

// Asks for an app set's name under `title`: "名称"/"Name" with the hint "集合的名称不能重复"/"Set
// name cannot be duplicated"; Confirm does nothing while the field is empty. None when cancelled.
QCoro::Task<std::optional<QString>> setNameDialog(QWidget& parent, QString title, settings::AppLocalizations texts);

} // namespace routing
