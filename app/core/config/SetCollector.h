#pragma once

#include "x/router.pb.h"

#include <QString>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace core {

class ConfigRowReader;

// The full geo files that a small set with codes and no file of its own is pointed at.
struct FullGeoFilePaths {
    QString geositeFilePath;
    QString geoIpFilePath;
};

// Collects the sets that one build's rules name, each list in order of first use, and notes
// whether a set needs the full geo files. Lives for one build.
class SetCollector {
public:
    SetCollector(ConfigRowReader& reader, FullGeoFilePaths fullFiles);

    // IP tags, domain tags, then app tags of the rule.
    void collectRule(const x::RuleConfig& rule);
    void collectDomainTags(const google::protobuf::RepeatedPtrField<std::string>& tags);
    void addGreatDomainSet(x::GreatDomainSetConfig set);

    bool needsFullGeoFiles() const { return m_needsFullGeoFiles; }
    // The collected sets; domainSets stays empty.
    x::GeoConfig takeGeo();

private:
    struct Resolved {
        std::vector<x::AtomicDomainSetConfig> small;
        std::vector<x::GreatDomainSetConfig> large;
    };

    void collectIpTag(const std::string& name);
    void addAtomicIpSet(const std::string& name);
    void collectAppTag(const std::string& name);
    // The large set a domain tag stands for while cycles are looked for: as resolveDomainSet
    // reads it, a small set first, and none for a set this build has collected already.
    std::optional<x::GreatDomainSetConfig> largeDomainSetOf(const std::string& name);
    void resolveDomainSet(const std::string& name, Resolved& into);
    void append(Resolved resolved);

    ConfigRowReader& m_reader;
    FullGeoFilePaths m_fullFiles;
    x::GeoConfig m_geo;
    std::unordered_set<std::string> m_greatDomainNames;
    std::unordered_set<std::string> m_atomicDomainNames;
    std::unordered_set<std::string> m_greatIpNames;
    std::unordered_set<std::string> m_atomicIpNames;
    std::unordered_set<std::string> m_appSetNames;
    bool m_needsFullGeoFiles = false;
};

} // namespace core
