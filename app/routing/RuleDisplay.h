#pragma once

#include "SummaryLine.h"

#include "x/router.pb.h"

#include <QList>
#include <QString>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace routing {

enum class RuleTargetKind { direct, block, node, selector };

// The chip that leads a rule row. A node's chip shows the node's name, which the view looks up
// by nodeId; a tag that is not a decimal number gives no id and an empty chip.
struct RuleTargetLabel {
    RuleTargetKind kind = RuleTargetKind::block;
    QString text{};
    std::optional<qint64> nodeId{};
    bool operator==(const RuleTargetLabel&) const = default;
};

// outboundTag "direct", both tags empty, another outboundTag, else the selector.
RuleTargetKind ruleTargetKind(const x::RuleConfig& rule);
RuleTargetLabel ruleTargetLabel(const x::RuleConfig& rule, const settings::AppLocalizations& texts);
// "代理" in the language, any other selector tag unchanged.
QString ruleSelectorLabel(const QString& selectorTag, const settings::AppLocalizations& texts);
// A node tag read as the builder reads it: decimal digits after an optional sign.
std::optional<qint64> nodeIdOfTag(const QString& tag);

// The condition lines of a built-in rule, in a fixed order; conditions without a line are left
// out. Inbound tags carry ", " after each but the last; other items stand side by side.
QList<SummaryLine> routerRuleSummary(const x::RuleConfig& rule, const settings::AppLocalizations& texts);
// The built-in rules' English names; any other name as stored.
QString localizedRuleName(const x::RuleConfig& rule, const settings::AppLocalizations& texts);

} // namespace routing
