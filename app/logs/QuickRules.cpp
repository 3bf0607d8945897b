/*
 * Stores a rule taken from a log row in one of the built-in sets and tells the user where it went.
 * Each add action picks the set from the side, inserts the row with duplicates ignored, and then
 * calls tellWhere, which checks whether the active routing mode uses that set. Domains take one
 * more step: insertDomain also hands them to the running core. Exceptions from storing are logged
 * and turned into false, and no message is shown then.
 */
#include "QuickRules.h"

#include "AppDatabase.h"
#include "BuiltInNameTexts.h"
#include "BuiltInNames.h"
#include "CoreController.h"
#include "Detach.h"
#include "Log.h"
#include "MessageHost.h"
#include "SettingsStore.h"
#include "StoredReferences.h"
#include "TableOps.h"
#include "Validators.h"

#include "x/common/geo/geo.pb.h"
#include "x/router.pb.h"

#include <arpa/inet.h>

#include <optional>

namespace logs {
namespace {

// The raw bytes of an IPv4 (4) or IPv6 (16) address; none for any other text.
std::optional<x::common::geo::CIDR> singleAddressRange(const QString& address) {
    const QByteArray text = address.toUtf8();
    unsigned char bytes[16];
    x::common::geo::CIDR cidr;
    // inet_pton answers 1 only for a complete address of the given family, so "1.2.3" or a host
    // name falls through both tests. The prefix covers the full length, 32 or 128 bits, so the
    // range holds just this address.
    if (inet_pton(AF_INET, text.constData(), bytes) == 1) {
        cidr.set_ip(bytes, 4);
        cidr.set_prefix(32);
        return cidr;
    }
    if (inet_pton(AF_INET6, text.constData(), bytes) == 1) {
        cidr.set_ip(bytes, 16);
        cidr.set_prefix(128);
        return cidr;
    }
    return std::nullopt;
}

// The log's destination may carry its port ("example.com:443", "[2001:db8::1]:443"): the rule is
// for the host. A bare IPv6 address keeps its colons.
QString hostOfDestination(const QString& destination) {
    // Digits alone are not enough: "443" passes, while "99999" is above 65535 and an empty text
    // fails.
    const auto isPort = [](QStringView text) {
        bool ok = false;
        const uint port = text.toUInt(&ok);
        return ok && !text.isEmpty() && port <= 65535;
    };
    // With "[2001:db8::1]:443" the bracket closes at index 12 and the rest is ":443", so the 11
    // characters between the brackets are returned. Without a closing bracket, or with anything
    // but a port after it, the text comes back unchanged.
    if (destination.startsWith(u'[')) {
        const qsizetype close = destination.indexOf(u']');
        if (close < 0) return destination;
        const QStringView rest = QStringView(destination).mid(close + 1);
        if (rest.isEmpty() || (rest.startsWith(u':') && isPort(rest.mid(1)))) return destination.mid(1, close - 1);
        return destination;
    }
    // Exactly one colon, not at the start, may separate a port. "example.com:443" has it at index
    // 11 and gives "example.com"; "2001:db8::1" has several and is kept whole, although its last
    // part would pass as a port.
    const qsizetype colon = destination.indexOf(u':');
    if (colon > 0 && destination.lastIndexOf(u':') == colon && isPort(QStringView(destination).mid(colon + 1)))
        return destination.left(colon);
    return destination;
}

x::common::geo::Domain fullDomain(const QString& value) {
    x::common::geo::Domain domain;
    domain.set_type(x::common::geo::Domain::Full);
    domain.set_value(value.toStdString());
    return domain;
}

// Stores the row unless the table holds it already.
template <typename Table>
QCoro::Task<> insertOrIgnore(db::AppDatabase& database, typename Table::Companion row) {
    auto insert = [row = std::move(row)](db::Connection& c) { db::insertInto<Table>(c, row, db::InsertMode::OrIgnore); };
    co_await database.run(std::move(insert));
}

x::AppId appId(x::AppId::Type type, const QString& value) {
    x::AppId id;
    id.set_type(type);
    id.set_value(value.toStdString());
    return id;
}

// Database errors are logged at error level: a rule the user asked for was not stored.
void logFailure(const char* operation, const std::exception& error) {
    engine::logError(QString::fromLatin1(operation) + QStringLiteral(" error"), error);
}

} // namespace

// The rule is for the opposite of what the connection did: a direct entry gives the proxy side.
RuleSide ruleSideFor(bool entryIsDirect) { return entryIsDirect ? RuleSide::proxy : RuleSide::direct; }

QString appSetOf(RuleSide side) {
    return QString::fromUtf8(side == RuleSide::proxy ? core::names::kProxyAppSet : core::names::kDirectAppSet);
}

QString domainSetOf(RuleSide side) {
    return QString::fromUtf8(side == RuleSide::proxy ? core::names::kCustomProxySet : core::names::kCustomDirectSet);
}

QString ipSetOf(RuleSide side) { return domainSetOf(side); }

// Called only after the row is stored, so nothing in here changes the action's answer to false by
// way of a database error. The set is taken by value because the text must outlive the
// suspensions.
QCoro::Task<> QuickRules::tellWhere(QString set) {
    const settings::RoutingMode mode = m_settings.routingMode();
    bool isUsed = true;  // the built-in modes all reach the built-in sets
    // Only a custom mode is held as a name; it needs a database query to learn whether its rules
    // use the set. If that query fails, isUsed stays true and the plain message is shown.
    if (const auto* custom = std::get_if<QString>(&mode)) {
        const auto uses = [name = *custom, set](db::Connection& c) { return core::customModeUsesSet(c, name, set); };
        try {
            isUsed = co_await m_database.run(uses);
        } catch (const std::exception& e) {
            logFailure("quick rule mode check", e);  // the rule is stored; only the hint is lost
        }
    }
    const std::optional<settings::AppLocalizations> texts = m_messages.localizations();
    // Without loaded texts the rule is still stored, just not announced.
    if (!texts) co_return;
    const QString shown = core::displayNameOfBuiltIn(core::BuiltInName::set, set, *texts);
    if (isUsed)
        m_messages.showSnackBar(texts->text(QStringLiteral("已添加到“%1”"), QStringLiteral("Added to \u201c%1\u201d")).arg(shown));
    else
        m_messages.showSnackBar(texts->text(QStringLiteral("已添加到“%1”。当前路由模式未使用该集合，规则在使用它的路由模式中生效"),
                                            QStringLiteral("Added to \u201c%1\u201d. The current route mode does not use this "
                                                           "set; the rule takes effect in the route modes that do"))
                                    .arg(shown));
}

QCoro::Task<bool> QuickRules::addAppKeywordRule(QString name, RuleSide side) {
    db::AppsCompanion row = db::AppsCompanion::insert(appSetOf(side), appId(x::AppId::Keyword, name));
    try {
        // A row that is already there is ignored without an error, so pressing the button for a
        // known rule also answers true and shows the message.
        co_await insertOrIgnore<db::AppsTable>(m_database, std::move(row));
    } catch (const std::exception& e) {
        logFailure("add app name", e);
        co_return false;
    }
    co_await tellWhere(appSetOf(side));
    co_return true;
}

QCoro::Task<bool> QuickRules::addExactAppRule(QString path, RuleSide side) {
    db::AppsCompanion row = db::AppsCompanion::insert(appSetOf(side), appId(x::AppId::Exact, path));
    // An exact rule is stored with an empty but present icon, unlike the keyword rule, which
    // leaves the column unset.
    row.icon = std::optional<QByteArray>(QByteArray(""));
    try {
        co_await insertOrIgnore<db::AppsTable>(m_database, std::move(row));
    } catch (const std::exception& e) {
        logFailure("add exact app id", e);
        co_return false;
    }
    co_await tellWhere(appSetOf(side));
    co_return true;
}

// The domain is a reference held across a suspension, so the caller must await this call while its
// own string lives, as both callers here do. When the insert throws, the core is not told.
QCoro::Task<> QuickRules::insertDomain(const QString& domain, RuleSide side) {
    const db::GeoDomainsCompanion row = db::GeoDomainsCompanion::insert(fullDomain(domain), domainSetOf(side));
    co_await insertOrIgnore<db::GeoDomainsTable>(m_database, row);
    // The set table of small domain sets is not watched: the core hears of it here.
    engine::detach(m_core.addGeoDomain(domainSetOf(side), fullDomain(domain)), QStringLiteral("addGeoDomain"));
}

QCoro::Task<bool> QuickRules::addDomainRule(QString domain, RuleSide side) {
    try {
        co_await insertDomain(domain, side);
    } catch (const std::exception& e) {
        logFailure("add geo domain", e);
        co_return false;
    }
    co_await tellWhere(domainSetOf(side));
    co_return true;
}

QCoro::Task<bool> QuickRules::addAddressRule(QString destination, RuleSide side) {
    const QString address = hostOfDestination(destination);
    try {
        if (core::isValidDomain(address)) {
            co_await insertDomain(address, side);
        } else {
            const std::optional<x::common::geo::CIDR> range = singleAddressRange(address);
            if (!range) co_return false;  // nothing was added: the button stays ready
            const db::CidrsCompanion row = db::CidrsCompanion::insert(ipSetOf(side), *range);
            co_await insertOrIgnore<db::CidrsTable>(m_database, row);
        }
    } catch (const std::exception& e) {
        logFailure("add address", e);
        co_return false;
    }
    // The domain and IP sides share their names.
    co_await tellWhere(domainSetOf(side));
    co_return true;
}

} // namespace logs
