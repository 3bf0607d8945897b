#include "SetCollector.h"

#include "ConfigRowReader.h"
#include "CoreConfigException.h"
#include "DomainSetCycle.h"
#include "RowQueries.h"

namespace core {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

SetCollector::SetCollector(ConfigRowReader& reader, FullGeoFilePaths fullFiles)
    : m_reader(reader), m_fullFiles(std::move(fullFiles)) {}

void SetCollector::collectRule(const x::RuleConfig& rule) {
    for (const std::string& name : rule.dstiptags()) collectIpTag(name);
    collectDomainTags(rule.domaintags());
    for (const std::string& name : rule.apptags()) collectAppTag(name);
}

void SetCollector::collectDomainTags(const google::protobuf::RepeatedPtrField<std::string>& tags) {
    for (const std::string& name : tags) {
        // Checked before resolving, which therefore always ends.
        const auto cycle = findDomainSetCycle(name, [this](const std::string& n) { return largeDomainSetOf(n); });
        if (cycle) throw CoreConfigException(QStringLiteral("Domain set %1 includes itself").arg(qt(*cycle)));
        Resolved resolved;
        resolveDomainSet(name, resolved);
        append(std::move(resolved));
    }
}

void SetCollector::addGreatDomainSet(x::GreatDomainSetConfig set) {
    m_greatDomainNames.insert(set.name());
    *m_geo.add_greatdomainsets() = std::move(set);
}

x::GeoConfig SetCollector::takeGeo() { return std::move(m_geo); }

void SetCollector::collectIpTag(const std::string& name) {
    if (m_greatIpNames.contains(name) || m_atomicIpNames.contains(name)) return;
    auto great = querySingleOrNull(m_reader.greatIpSets(qt(name)));
    if (!great) {
        addAtomicIpSet(name);
        return;
    }
    m_greatIpNames.insert(name);
    const x::GreatIPSetConfig& stored = *m_geo.add_greatipsets() = std::move(*great);
    // Members are added whether or not they were collected before.
    for (const std::string& member : stored.innames()) addAtomicIpSet(member);
    for (const std::string& member : stored.exnames()) addAtomicIpSet(member);
}

void SetCollector::addAtomicIpSet(const std::string& name) {
    auto row = querySingleOrNull(m_reader.atomicIpSets(qt(name)));
    if (!row) throw CoreConfigException(QStringLiteral("IP set %1 not found").arg(qt(name)));
    x::AtomicIPSetConfig set;
    if (row->geoip) {
        x::GeoIPConfig& geoip = *set.mutable_geoip() = std::move(*row->geoip);
        if (geoip.filepath().empty() && geoip.codes_size() > 0) {
            geoip.set_filepath(m_fullFiles.geoIpFilePath.toStdString());
            m_needsFullGeoFiles = true;
        }
    }
    set.set_name(name);
    set.set_inverse(row->inverse);
    m_reader.appendCidrs(qt(name), *set.mutable_cidrs());
    m_atomicIpNames.insert(name);
    *m_geo.add_atomicipsets() = std::move(set);
}

void SetCollector::collectAppTag(const std::string& name) {
    if (m_appSetNames.contains(name)) return;
    x::AppSetConfig set;
    set.set_name(name);
    m_reader.appendAppIds(qt(name), *set.mutable_appids());
    m_appSetNames.insert(name);
    *m_geo.add_appsets() = std::move(set);
}

std::optional<x::GreatDomainSetConfig> SetCollector::largeDomainSetOf(const std::string& name) {
    if (m_greatDomainNames.contains(name) || m_atomicDomainNames.contains(name)) return std::nullopt;
    if (!m_reader.atomicDomainSets(qt(name)).empty()) return std::nullopt;
    auto great = querySingleOrNull(m_reader.greatDomainSets(qt(name)));
    if (!great) return std::nullopt;
    great->set.set_name(great->name.toStdString());
    return std::move(great->set);
}

void SetCollector::resolveDomainSet(const std::string& name, Resolved& into) {
    if (m_greatDomainNames.contains(name) || m_atomicDomainNames.contains(name)) return;

    if (auto atomic = querySingleOrNull(m_reader.atomicDomainSets(qt(name)))) {
        x::AtomicDomainSetConfig set;
        set.set_name(name);
        if (atomic->geosite) {
            x::GeositeConfig& geosite = *set.mutable_geosite() = std::move(*atomic->geosite);
            if (geosite.filepath().empty() && geosite.codes_size() > 0) {
                geosite.set_filepath(m_fullFiles.geositeFilePath.toStdString());
                m_needsFullGeoFiles = true;
            }
        }
        set.set_usebloomfilter(atomic->useBloomFilter);
        m_reader.appendDomains(qt(name), *set.mutable_domains());
        into.small.push_back(std::move(set));
        return;
    }

    auto great = querySingleOrNull(m_reader.greatDomainSets(qt(name)));
    if (!great) throw CoreConfigException(QStringLiteral("Domain set %1 not found").arg(qt(name)));

    into.large.push_back(std::move(great->set));
    const x::GreatDomainSetConfig& stored = into.large.back();
    std::vector<std::string> members(stored.innames().begin(), stored.innames().end());
    members.insert(members.end(), stored.exnames().begin(), stored.exnames().end());
    for (const std::string& member : members) resolveDomainSet(member, into);
}

void SetCollector::append(Resolved resolved) {
    for (auto& set : resolved.small) {
        m_atomicDomainNames.insert(set.name());
        *m_geo.add_atomicdomainsets() = std::move(set);
    }
    for (auto& set : resolved.large) {
        m_greatDomainNames.insert(set.name());
        *m_geo.add_greatdomainsets() = std::move(set);
    }
}

} // namespace core
