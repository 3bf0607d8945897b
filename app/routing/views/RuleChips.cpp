#include "RuleChips.h"

#include "RuleDisplay.h"

#include "Card.h"
#include "Detach.h"
#include "HandlerRows.h"
#include "Manager.h"
#include "MakeChild.h"

#include <QBoxLayout>
#include <QPointer>

namespace routing {

namespace {

QString chipStyle(RuleTargetKind kind) {
    QColor background;
    switch (kind) {
    case RuleTargetKind::direct: background = QColor(0xa5, 0xd6, 0xa7); break;
    case RuleTargetKind::block: background = QColor(0xef, 0x9a, 0x9a); break;
    case RuleTargetKind::node: background = QColor(0x90, 0xca, 0xf9); break;
    case RuleTargetKind::selector: background = QColor(0xff, 0xcc, 0x80); break;
    }
    return QStringLiteral("QLabel { background: %1; color: #1b1d22; border-radius: 5px; padding: 2px 8px; }")
        .arg(background.name());
}

QCoro::Task<> readNodeName(db::AppDatabase& database, std::int64_t id, QPointer<RuleTargetChip> chip,
                           std::uint64_t ticket) {
    const auto byId = [id](const db::OutboundHandlersFilterComposer& f) { return f.outboundHandlerIdFilter(id); };
    const db::OutboundHandlersManager rows = db::OutboundHandlersManager(database).where(byId);
    const std::optional<db::OutboundHandler> row = co_await rows.fetchSingleOrNone();
    // A deleted node keeps the text the chip had.
    if (chip && row) chip->nodeNameRead(ticket, db::rowHandlerTag(*row));
}

} // namespace

RuleTargetChip::RuleTargetChip(db::AppDatabase& database, const x::RuleConfig& rule,
                               const settings::AppLocalizations& texts, QWidget* parent)
    : QLabel(parent), m_database(database), m_rule(rule) {
    setObjectName(QStringLiteral("ruleTargetChip"));
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const RuleTargetLabel label = ruleTargetLabel(m_rule, texts);
    setStyleSheet(chipStyle(label.kind));
    if (label.kind == RuleTargetKind::node || label.kind == RuleTargetKind::selector) {
        QFont medium = font();
        medium.setWeight(QFont::Medium);
        setFont(medium);
    }
    retranslate(texts);
    if (label.nodeId) {
        const std::uint64_t ticket = ++m_ticket;
        engine::detach(readNodeName(m_database, *label.nodeId, QPointer<RuleTargetChip>(this), ticket),
                       QStringLiteral("RuleNodeLabel"));
    }
}

void RuleTargetChip::retranslate(const settings::AppLocalizations& texts) {
    const RuleTargetLabel label = ruleTargetLabel(m_rule, texts);
    if (label.kind != RuleTargetKind::node) setText(label.text);
}

void RuleTargetChip::nodeNameRead(std::uint64_t ticket, const QString& name) {
    if (ticket == m_ticket) setText(name);
}

QLabel* makeDnsServerChip(const QString& serverName, QWidget* parent) {
    QLabel* chip = ui::makePlainLabel(parent, QStringLiteral("dnsServerChip"));
    chip->setText(serverName);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #8a909b; border-radius: 5px; padding: 1px 6px; "
                                       "font-size: 12px; }"));
    return chip;
}

QWidget* makeRuleHeading(QWidget* chip, const QString& title, bool chipUnderTitle, QWidget* parent) {
    auto* heading = ui::makeChild<QWidget>(parent);
    heading->setObjectName(QStringLiteral("ruleHeading"));
    QLabel* titleLabel = ui::makePlainLabel(heading, QStringLiteral("ruleTitle"));
    titleLabel->setText(title);
    titleLabel->setWordWrap(true);
    chip->setParent(heading);
    std::unique_ptr<QBoxLayout> layout;
    if (chipUnderTitle) {
        layout = std::make_unique<QVBoxLayout>();
        layout->addWidget(titleLabel);
        layout->addWidget(chip, 0, Qt::AlignLeft);
    } else {
        layout = std::make_unique<QHBoxLayout>();
        layout->addWidget(chip);
        layout->addWidget(titleLabel, 1);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    heading->setLayout(layout.release());
    return heading;
}

} // namespace routing
