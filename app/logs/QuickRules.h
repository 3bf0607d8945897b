#pragma once

#include <QCoroTask>
#include <QString>

namespace db {
class AppDatabase;
}

namespace core {
class CoreController;
class MessageHost;
} // namespace core
namespace settings {
class SettingsStore;
}

namespace logs {

// Where a quick rule goes: a connection that went direct is offered to the proxy side, any
// other to the direct side.
enum class RuleSide { proxy, direct };

RuleSide ruleSideFor(bool entryIsDirect);
// The stored names of the side's built-in sets.
QString appSetOf(RuleSide side);
QString domainSetOf(RuleSide side);
QString ipSetOf(RuleSide side);

// Rules made from one row of the log: rows of the built-in application, domain and address sets,
// each added unless the set holds it already. Each action answers whether the set now holds the
// rule; a failure is logged and answers false, so its button can be pressed again. A stored rule
// is announced with the set it went to, and, when the active custom mode does not use that set,
// with where it takes effect. UI thread.
class QuickRules {
public:
    QuickRules(db::AppDatabase& database, core::CoreController& core, settings::SettingsStore& settings,
               core::MessageHost& messages)
        : m_database(database), m_core(core), m_settings(settings), m_messages(messages) {}
    QuickRules(const QuickRules&) = delete;
    QuickRules& operator=(const QuickRules&) = delete;

    QCoro::Task<bool> addAppKeywordRule(QString name, RuleSide side);
    QCoro::Task<bool> addExactAppRule(QString path, RuleSide side);
    // Also sent to the running core at once, which the core controller does only while connected.
    QCoro::Task<bool> addDomainRule(QString domain, RuleSide side);
    // A domain name as addDomainRule; an IP address as a single-address range, which reaches the
    // core through the watched address table; a port after either is left out. Anything else adds
    // nothing and answers false.
    QCoro::Task<bool> addAddressRule(QString destination, RuleSide side);

private:
    QCoro::Task<> insertDomain(const QString& domain, RuleSide side);
    QCoro::Task<> tellWhere(QString set);

    db::AppDatabase& m_database;
    core::CoreController& m_core;
    settings::SettingsStore& m_settings;
    core::MessageHost& m_messages;
};

} // namespace logs
