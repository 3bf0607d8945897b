/*
 * Saves a server form along one of two paths, then starts the country lookup as a detached task,
 * so the caller gets the id without waiting for it. A new server goes through ServerRecords, which
 * picks its storage key; an edited one keeps its key and has its secret overwritten before its row
 * is updated.
 */
#include "ServerSave.h"

#include "ServerRecords.h"
#include "ServerSecretStore.h"

#include "Detach.h"
#include "Manager.h"
#include "Rows.h"

namespace servers {
namespace {

// The parameters are values, not references, because the detached coroutine can outlive
// saveServer's frame.
QCoro::Task<> updateCountry(db::AppDatabaseManagers managers, std::int64_t id, QString address, CountryOf countryOf) {
    if (!countryOf) co_return;
    const std::optional<QString> country = co_await countryOf(address);
    const auto row = managers.sshServers().where([id](const auto& f) { return f.sshServerIdFilter(id); });
    db::SshServersCompanion update{.country = country};
    co_await row.updateMatching(std::move(update));
}

} // namespace

QCoro::Task<std::int64_t> saveServer(ServerSaveServices services, std::optional<db::SshServer> existing,
                                     ServerFormResult form) {
    const db::AppDatabaseManagers managers(services.database);
    std::int64_t id = 0;
    if (!existing) {
        id = co_await services.records.addServer(form.name, form.address, form.authMethod, form.record);
    } else {
        id = existing->id;
        // The pin belongs to the old address, so dropping it makes the next
        // SshConfigBuilder::build fetch a host key again.
        if (existing->address != form.address) form.record.pubKey.reset();
        co_await services.secrets.writeServerSecrets(existing->storageKey, form.record);
        const auto row = managers.sshServers().where([id](const auto& f) { return f.sshServerIdFilter(id); });
        db::SshServersCompanion update{.name = form.name, .address = form.address, .authMethod = form.authMethod};
        co_await row.updateMatching(std::move(update));
    }
    engine::detach(updateCountry(managers, id, form.address, services.countryOf), QStringLiteral("server country"));
    co_return id;
}

} // namespace servers
