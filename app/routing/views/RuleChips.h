#pragma once

#include "AppLocalizations.h"

#include "Subscription.h"

#include "x/router.pb.h"

#include <QLabel>

#include <optional>

namespace db {
class AppDatabase;
}

namespace routing {

// The chip that leads a rule row, coloured by what the rule sends to: direct, block, a node (by
// its name, following the node table, or "Deleted Node" once the node is gone) or a selector.
class RuleTargetChip final : public QLabel {
    Q_OBJECT
public:
    RuleTargetChip(db::AppDatabase& database, const x::RuleConfig& rule, const settings::AppLocalizations& texts,
                   QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    // Whether the rule's node is gone from the node table.
    bool showsDeletedNode() const { return m_isNodeGone; }

private:
    void showNode(const std::optional<QString>& name);

    x::RuleConfig m_rule;
    settings::AppLocalizations m_texts;
    bool m_isNodeGone = false;
    engine::Subscription m_nodeWatch;
};

// A DNS rule's server name in a small bordered box.
QLabel* makeDnsServerChip(const QString& serverName, QWidget* parent);

// A rule row's heading: the chip before the title, or under it on a compact window.
QWidget* makeRuleHeading(QWidget* chip, const QString& title, bool chipUnderTitle, QWidget* parent);

} // namespace routing
