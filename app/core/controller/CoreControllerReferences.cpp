// The part of CoreController that follows a delete: nothing stored keeps naming what is gone, and
// a running core that used it gets the change.
#include "CoreController.h"

#include "ConfigRowReader.h"
#include "SelectorSection.h"
#include "StoredReferences.h"

#include "AppDatabase.h"
#include "Connection.h"
#include "Log.h"
#include "SettingsStore.h"
#include "Statement.h"

#include <QSet>

namespace core {

QCoro::Task<> CoreController::sweepReferences() {
    const auto sweep = [](db::Connection& c) {
        DroppedReferences dropped = dropDanglingReferences(c);
        QSet<qint64> nodes;
        db::Statement ids = c.prepare(QStringLiteral("SELECT id FROM outbound_handlers"));
        while (ids.step()) nodes.insert(ids.columnInt(0));
        return std::make_pair(std::move(dropped), std::move(nodes));
    };
    const auto [dropped, nodes] = co_await m_services.database.run(sweep);
    // The manual proxy selector keeps its landing nodes in the settings, not in its row.
    QList<qint64> landing = m_services.settings.landHandlerIds();
    const bool isManualChainChanged = landing.removeIf([&](qint64 id) { return !nodes.contains(id); }) > 0;
    if (isManualChainChanged) m_services.settings.setLandHandlerIds(landing);
    if (dropped.isEmpty() && !isManualChainChanged) co_return;
    co_await waitWhileConnecting();
    if (status() != YxStatus::connected) co_return;

    const settings::RoutingMode mode = m_services.settings.routingMode();
    if (const auto* custom = std::get_if<QString>(&mode); custom && dropped.modes.contains(*custom)) {
        engine::logInfo(QStringLiteral("the active route mode lost rules to deleted rows, restart"));
        co_await restartCore();
        co_return;
    }
    const bool isManual = m_services.settings.proxySelectorMode() == settings::ProxySelectorMode::manual;
    for (const QString& name : dropped.selectors) {
        if (isManual && name == QString::fromUtf8(kProxySelectorTag)) continue;  // the core has the settings' one
        const auto read = [name](db::Connection& c) {
            ConfigRowReader reader(c);
            return loadSelectorConfig(reader, name);
        };
        const std::optional<x::SelectorConfig> config = co_await m_services.database.run(read);
        if (config) co_await changeSelector(*config);
    }
    if (isManual && isManualChainChanged) co_await changeSelector(m_services.settings.manualSelectorConfig());
}

} // namespace core
