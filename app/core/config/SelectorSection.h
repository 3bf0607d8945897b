#pragma once

#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <QString>

#include <optional>
#include <vector>

namespace core {

class ConfigRowReader;

struct SelectorInputs {
    settings::ProxySelectorMode proxySelectorMode = settings::ProxySelectorMode::manual;
    // Used for "代理" in manual mode.
    x::SelectorConfig manualSelector;
    settings::Language language = settings::Language::zh;
};

// A stored selector as the core gets it: its strategies and landing nodes, and the filter "all"
// or the one that the relation tables record. None when no selector has that name.
std::optional<x::SelectorConfig> loadSelectorConfig(ConfigRowReader& reader, const QString& name);

// Every selector that a router rule names, once, in rule order; the proxy selector in manual
// mode comes from the settings. A landing node that no longer exists fails the build.
x::SelectorsConfig buildSelectorsSection(ConfigRowReader& reader, const x::RouterConfig& router,
                                         const SelectorInputs& inputs);

// Whether a rule sends traffic to the proxy selector "代理".
bool usesProxySelector(const x::RouterConfig& router);
// The non-empty selector tags of the rules, in rule order, duplicates kept.
std::vector<QString> usedSelectorTags(const x::RouterConfig& router);

} // namespace core
