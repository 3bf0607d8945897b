#pragma once

#include "AuthMethod.h"
#include "SshSecrets.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace db {
class AppDatabase;
struct SshServer;
}

namespace servers {

class ServerRecords;
class ServerSecretStore;

using CountryOf = std::function<QCoro::Task<std::optional<QString>>(QString address)>;

struct ServerSaveServices {
    db::AppDatabase& database;
    ServerSecretStore& secrets;
    ServerRecords& records;
    CountryOf countryOf;
};

// What a valid server form saves.
struct ServerFormResult {
    QString name;
    QString address;
    db::AuthMethod authMethod = db::AuthMethod::password;
    SshServerSecrets record;
};

// Writes the record and the row of a new server (existing: none) or of an edited one, whose
// pinned host key goes when its address changed. The country is looked up afterwards, not
// awaited. The row's id.
QCoro::Task<std::int64_t> saveServer(ServerSaveServices services, std::optional<db::SshServer> existing,
                                     ServerFormResult form);

} // namespace servers
