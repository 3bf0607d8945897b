#pragma once

#include "AppDatabase.h"
#include "Rows.h"

#include <QList>

namespace servers {

// All servers and all common keys in stored order, again after every change of their table.
db::LiveQuery<QList<db::SshServer>> watchServers(db::AppDatabase& database);
db::LiveQuery<QList<db::CommonSshKey>> watchCommonSshKeys(db::AppDatabase& database);

} // namespace servers
