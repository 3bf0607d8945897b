#pragma once

#include "XStatus.h"

#include <QDateTime>
#include <QString>

namespace settings {
class AppLocalizations;
}

namespace logs {

QString connectionStatusText(core::XStatus status, const settings::AppLocalizations& texts);
// 24-hour "HH:mm" in the compact list, else "HH:mm:ss".
QString logTimeText(const QDateTime& time, bool compact);

} // namespace logs
