/*
 * Tells whether saving a large domain set would make it reach itself through other sets. It first
 * builds the set list as it would stand after the save, then indexes it by name and opposite name,
 * and lets core::findDomainSetCycle walk from the saved set's name through that index.
 */
#include "SetCycle.h"

#include "DomainSetCycle.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace routing {

bool largeDomainSetIncludesItself(const DomainSetLists& lists, const std::optional<QString>& oldName,
                                  const x::GreatDomainSetConfig& result) {
    std::unordered_set<std::string> small;
    for (const db::AtomicDomainSet& set : lists.small) small.insert(set.name.toStdString());
    // The sets as the builder finds them: by the name and opposite-name columns, the first row
    // winning, the saved configuration in the old row's place.
    std::vector<x::GreatDomainSetConfig> large{result};
    for (const db::GreatDomainSet& row : lists.large) {
        // Without this skip a renamed set's old name would still lead to its old contents.
        if (oldName && row.name == *oldName) continue;
        x::GreatDomainSetConfig& set = large.emplace_back(row.set);
        set.set_name(row.name.toStdString());
        set.set_oppositename(row.oppositeName.value_or(QString()).toStdString());
    }
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < large.size(); ++i) {
        // try_emplace keeps the first entry for a name, and `result` sits at index 0, so it wins
        // over any row.
        byName.try_emplace(large[i].name(), i);
        if (!large[i].oppositename().empty()) byName.try_emplace(large[i].oppositename(), i);
    }
    const auto lookup = [&](const std::string& name) -> std::optional<x::GreatDomainSetConfig> {
        if (small.contains(name)) return std::nullopt;
        const auto found = byName.find(name);
        if (found == byName.end()) return std::nullopt;
        return large[found->second];
    };
    return core::findDomainSetCycle(result.name(), lookup).has_value();
}

} // namespace routing
