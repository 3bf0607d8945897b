/*
 * Opens live queries on the server and common-key tables: each names its table as the one to watch
 * and supplies a select without a filter, run on the connection it is given.
 */
#include "ServerWatches.h"

#include "Schema.h"
#include "TableOps.h"
#include "Tables.h"

namespace servers {

db::LiveQuery<QList<db::SshServer>> watchServers(db::AppDatabase& database) {
    return database.watch<QList<db::SshServer>>({db::sshServersSpec().sqlName},
                                                [](db::Connection& c) { return db::selectWhere<db::SshServersTable>(c); });
}

db::LiveQuery<QList<db::CommonSshKey>> watchCommonSshKeys(db::AppDatabase& database) {
    return database.watch<QList<db::CommonSshKey>>(
        {db::commonSshKeysSpec().sqlName}, [](db::Connection& c) { return db::selectWhere<db::CommonSshKeysTable>(c); });
}

} // namespace servers
