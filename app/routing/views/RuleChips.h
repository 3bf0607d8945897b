#pragma once

#include "AppLocalizations.h"

#include "x/router.pb.h"

#include <QLabel>

#include <cstdint>

namespace db {
class AppDatabase;
}

namespace routing {

// The chip that leads a rule row, coloured by what the rule sends to: direct, block, a node (by
// its name, read from the node table) or a selector.
class RuleTargetChip final : public QLabel {
    Q_OBJECT
public:
    RuleTargetChip(db::AppDatabase& database, const x::RuleConfig& rule, const settings::AppLocalizations& texts,
                   QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    // A node's name, unless a newer read has started since `ticket`.
    void nodeNameRead(std::uint64_t ticket, const QString& name);

private:
    db::AppDatabase& m_database;
    x::RuleConfig m_rule;
    std::uint64_t m_ticket = 0;
};

// A DNS rule's server name in a small bordered box.
QLabel* makeDnsServerChip(const QString& serverName, QWidget* parent);

// A rule row's heading: the chip before the title, or under it on a compact window.
QWidget* makeRuleHeading(QWidget* chip, const QString& title, bool chipUnderTitle, QWidget* parent);

} // namespace routing
