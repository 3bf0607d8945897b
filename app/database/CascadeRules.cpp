#include "CascadeRules.h"

namespace db {

const std::vector<CascadeRule>& cascadeRules() {
    using K = UpdateKind;
    static const std::vector<CascadeRule> rules{
        {"subscriptions", K::Delete, "outbound_handlers", K::Delete},
        {"outbound_handler_groups", K::Delete, "outbound_handler_group_relations", K::Delete},
        {"outbound_handlers", K::Delete, "outbound_handler_group_relations", K::Delete},
        {"atomic_domain_sets", K::Delete, "geo_domains", K::Delete},
        {"atomic_domain_sets", K::Update, "geo_domains", K::Update},
        {"app_sets", K::Delete, "apps", K::Delete},
        {"app_sets", K::Update, "apps", K::Update},
        {"atomic_ip_sets", K::Delete, "cidrs", K::Delete},
        {"atomic_ip_sets", K::Update, "cidrs", K::Update},
        {"handler_selectors", K::Delete, "selector_handler_relations", K::Delete},
        {"outbound_handlers", K::Delete, "selector_handler_relations", K::Delete},
        {"handler_selectors", K::Delete, "selector_handler_group_relations", K::Delete},
        {"outbound_handler_groups", K::Delete, "selector_handler_group_relations", K::Delete},
        {"handler_selectors", K::Delete, "selector_subscription_relations", K::Delete},
        {"subscriptions", K::Delete, "selector_subscription_relations", K::Delete},
    };
    return rules;
}

TableUpdates applyCascades(const TableUpdates& updates, const std::vector<CascadeRule>& rules) {
    std::vector<TableUpdate> work(updates.begin(), updates.end());
    TableUpdates result;
    while (!work.empty()) {
        const TableUpdate entry = work.back();
        work.pop_back();
        result.insert(entry);
        for (const auto& rule : rules) {
            if (rule.sourceTable != entry.table) continue;
            if (entry.kind != UpdateKind::Any && entry.kind != rule.sourceKind) continue;
            TableUpdate affected{rule.affectedTable, rule.affectedKind};
            if (!result.contains(affected)) work.push_back(std::move(affected));
        }
    }
    return result;
}

} // namespace db
