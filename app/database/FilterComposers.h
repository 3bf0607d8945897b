#pragma once

#include "Condition.h"

#include <QString>

#include <cstdint>

namespace db {

// The filters each table offers to its manager's where(): equality on the listed columns only,
// so no caller can pass SQL text.

class OutboundHandlersFilterComposer {
public:
    Condition outboundHandlerIdFilter(std::int64_t id) const { return Condition::equals(QStringLiteral("id"), id); }
};

class CustomRouteModesFilterComposer {
public:
    Condition customRouteModeNameFilter(const QString& name) const { return Condition::equals(QStringLiteral("name"), name); }
    Condition customRouteModeIdFilter(std::int64_t id) const { return Condition::equals(QStringLiteral("id"), id); }
};

class DnsServersFilterComposer {
public:
    Condition dnsServerNameFilter(const QString& name) const { return Condition::equals(QStringLiteral("name"), name); }
    Condition dnsServerIdFilter(std::int64_t id) const { return Condition::equals(QStringLiteral("id"), id); }
};

class HandlerSelectorsFilterComposer {
public:
    Condition handlerSelectorNameFilter(const QString& name) const {
        return Condition::equals(QStringLiteral("name"), name);
    }
};

class AppSetsFilterComposer {
public:
    Condition appSetNameFilter(const QString& name) const { return Condition::equals(QStringLiteral("name"), name); }
};

// Reached from a set-member table through its foreign key, a set's name filter compares the
// referencing column itself: no join.
class AtomicDomainSetsFilterComposer {
public:
    explicit AtomicDomainSetsFilterComposer(QString column = QStringLiteral("name")) : m_column(std::move(column)) {}
    Condition atomicDomainSetNameFilter(const QString& name) const { return Condition::equals(m_column, name); }

private:
    QString m_column;
};

class AtomicIpSetsFilterComposer {
public:
    explicit AtomicIpSetsFilterComposer(QString column = QStringLiteral("name")) : m_column(std::move(column)) {}
    Condition atomicIpSetNameFilter(const QString& name) const { return Condition::equals(m_column, name); }

private:
    QString m_column;
};

class GreatDomainSetsFilterComposer {
public:
    Condition greatDomainSetNameFilter(const QString& name) const {
        return Condition::equals(QStringLiteral("name"), name);
    }
};

class GreatIpSetsFilterComposer {
public:
    Condition greatIpSetNameFilter(const QString& name) const { return Condition::equals(QStringLiteral("name"), name); }
};

class GeoDomainsFilterComposer {
public:
    AtomicDomainSetsFilterComposer geoDomainSetFilter() const {
        return AtomicDomainSetsFilterComposer(QStringLiteral("domain_set_name"));
    }
};

class CidrsFilterComposer {
public:
    AtomicIpSetsFilterComposer cidrIpSetFilter() const { return AtomicIpSetsFilterComposer(QStringLiteral("ip_set_name")); }
};

class SshServersFilterComposer {
public:
    Condition sshServerIdFilter(std::int64_t id) const { return Condition::equals(QStringLiteral("id"), id); }
};

class CommonSshKeysFilterComposer {
public:
    Condition commonSshKeyNameFilter(const QString& name) const { return Condition::equals(QStringLiteral("name"), name); }
    Condition commonSshKeyIdFilter(std::int64_t id) const { return Condition::equals(QStringLiteral("id"), id); }
};

// Tables whose managers no caller filters.
class NoFilterComposer {};

} // namespace db
