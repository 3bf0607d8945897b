#include "SelectorSection.h"

#include "BuiltInNames.h"
#include "CheckedInt.h"
#include "ConfigRowReader.h"
#include "CoreConfigException.h"
#include "RowQueries.h"
#include "SelectorTagText.h"

#include <unordered_set>

namespace core {

namespace {

QString deletedLandingNodeMessage(const QString& name, settings::Language language) {
    if (language == settings::Language::zh)
        return QStringLiteral("选择器") + name + QStringLiteral("使用已删除的节点作为落地节点，请删除该落地节点并重试");
    return QStringLiteral("Selector ") + name +
           QStringLiteral(" uses a deleted node as landing node, please remove it and retry");
}

void checkLandingNodes(ConfigRowReader& reader, const x::SelectorConfig& selector, settings::Language language) {
    for (const std::uint32_t id : selector.landhandlers()) {
        if (!reader.nodeExists(id))
            throw CoreConfigException(deletedLandingNodeMessage(selectorTagDisplayText(selector, language), language));
    }
}

} // namespace

std::optional<x::SelectorConfig> loadSelectorConfig(ConfigRowReader& reader, const QString& name) {
    auto stored = querySingleOrNull(reader.selectors(name));
    if (!stored) return std::nullopt;
    x::SelectorConfig selector;
    selector.set_tag(name.toStdString());
    auto* filter = selector.mutable_filter();
    if (stored->filter().all()) {
        filter->set_all(true);
    } else {
        for (const std::int64_t id : reader.selectorHandlerIds(name)) filter->add_handlerids(core_api::toUint32(id));
        for (const QString& group : reader.selectorGroupNames(name)) filter->add_grouptags(group.toStdString());
        for (const std::int64_t id : reader.selectorSubscriptionIds(name)) filter->add_subids(core_api::toUint32(id));
    }
    selector.set_strategy(stored->strategy());
    selector.set_balancestrategy(stored->balancestrategy());
    *selector.mutable_landhandlers() = std::move(*stored->mutable_landhandlers());
    return selector;
}

x::SelectorsConfig buildSelectorsSection(ConfigRowReader& reader, const x::RouterConfig& router,
                                         const SelectorInputs& inputs) {
    x::SelectorsConfig selectors;
    std::unordered_set<std::string> listed;
    for (const x::RuleConfig& rule : router.rules()) {
        const std::string& tag = rule.selectortag();
        if (tag.empty() || listed.contains(tag)) continue;
        std::optional<x::SelectorConfig> selector;
        if (tag != names::kProxySelector || inputs.proxySelectorMode == settings::ProxySelectorMode::auto_) {
            selector = loadSelectorConfig(reader, QString::fromStdString(tag));
            if (!selector) continue;
        } else {
            selector = inputs.manualSelector;
        }
        checkLandingNodes(reader, *selector, inputs.language);
        listed.insert(tag);
        *selectors.add_selectors() = std::move(*selector);
    }
    return selectors;
}

bool usesProxySelector(const x::RouterConfig& router) {
    for (const x::RuleConfig& rule : router.rules()) {
        if (rule.selectortag() == names::kProxySelector) return true;
    }
    return false;
}

std::vector<QString> usedSelectorTags(const x::RouterConfig& router) {
    std::vector<QString> tags;
    for (const x::RuleConfig& rule : router.rules()) {
        if (!rule.selectortag().empty()) tags.push_back(QString::fromStdString(rule.selectortag()));
    }
    return tags;
}

} // namespace core
