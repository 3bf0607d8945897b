/*
 * Makes the small coloured labels that show where a rule sends its traffic, and the heading that
 * sets such a chip beside or above a rule's title. RuleTargetChip takes colour and text from
 * ruleTargetLabel, except for a node: its name comes from a live query on the node table, so the
 * chip follows a rename and turns into a red notice once the node is gone. The DNS server chip is
 * a plain label with fixed text.
 */
#include "RuleChips.h"

#include "RuleDisplay.h"

#include "Card.h"
#include "AppDatabase.h"
#include "Condition.h"
#include "HandlerRows.h"
#include "Log.h"
#include "MakeChild.h"
#include "TableOps.h"

#include <QBoxLayout>

namespace routing {

namespace {

// Replaces the whole style sheet of the chip, so it repeats the radius and padding of chipStyle;
// without them the chip would change shape when its node goes.
const QString kDeletedNodeStyle =
    QStringLiteral("QLabel { background: #d83b3b; color: #ffffff; border-radius: 5px; padding: 2px 8px; }");

QString chipStyle(RuleTargetKind kind) {
    QColor background;
    switch (kind) {
    case RuleTargetKind::direct: background = QColor(0xa5, 0xd6, 0xa7); break;
    case RuleTargetKind::block: background = QColor(0xef, 0x9a, 0x9a); break;
    case RuleTargetKind::node: background = QColor(0x90, 0xca, 0xf9); break;
    case RuleTargetKind::selector: background = QColor(0xff, 0xcc, 0x80); break;
    }
    // QColor::name() gives the #rrggbb form that style sheets accept, so the direct colour becomes
    // #a5d6a7.
    return QStringLiteral("QLabel { background: %1; color: #1b1d22; border-radius: 5px; padding: 2px 8px; }")
        .arg(background.name());
}

// The node's name as stored, again after every change of the node table; none once it is gone.
db::LiveQuery<std::optional<QString>> watchNodeName(db::AppDatabase& database, std::int64_t id) {
    // The id is captured by value because the query runs again long after this function has
    // returned.
    return database.watch<std::optional<QString>>({db::outboundHandlersSpec().sqlName}, [id](db::Connection& c) {
        const auto rows = db::selectWhere<db::OutboundHandlersTable>(c, db::Condition::equals(QStringLiteral("id"), id));
        // No row gives nullopt, which is not the same as a stored name that is empty: only the
        // former counts as a deleted node.
        return rows.isEmpty() ? std::nullopt : std::optional<QString>(db::rowHandlerTag(rows.front()));
    });
}

} // namespace

RuleTargetChip::RuleTargetChip(db::AppDatabase& database, const x::RuleConfig& rule,
                               const settings::AppLocalizations& texts, QWidget* parent)
    : QLabel(parent), m_rule(rule), m_texts(texts) {
    setObjectName(QStringLiteral("ruleTargetChip"));
    // QLabel guesses the format by default, so a node name containing tags such as <b> would be
    // rendered as rich text instead of shown as typed.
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
        // The callback captures this, so the subscription is kept in a member and must not outlive
        // the chip.
        m_nodeWatch = watchNodeName(database, *label.nodeId)
                          .subscribe([this](const std::optional<QString>& name) { showNode(name); },
                                     [](const engine::AppError& error) {
                                         engine::logError(QStringLiteral("RuleNodeLabel error: ") + error.text());
                                     });
    } else if (label.kind == RuleTargetKind::node) {
        showNode(std::nullopt); // a tag that names no stored node
    }
}

// A node's name is data and stays as it is in every language; for the node kind only the notice
// about a deleted node is translated. The other kinds take their text from ruleTargetLabel again.
void RuleTargetChip::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    const RuleTargetLabel label = ruleTargetLabel(m_rule, texts);
    if (label.kind != RuleTargetKind::node) setText(label.text);
    else if (m_isNodeGone) setText(texts.text(QStringLiteral("已删除的节点"), QStringLiteral("Deleted Node")));
}

// A rule whose node is gone still points at its id, which the core no longer has: the chip says so.
void RuleTargetChip::showNode(const std::optional<QString>& name) {
    // Set before anything else, because retranslate reads it to decide whether to write the
    // notice. The style is set on each call, so a name that arrives after a nullopt also brings
    // back the normal node colour.
    m_isNodeGone = !name;
    setStyleSheet(m_isNodeGone ? kDeletedNodeStyle : chipStyle(RuleTargetKind::node));
    if (name) setText(*name);
    else retranslate(m_texts);
}

QLabel* makeDnsServerChip(const QString& serverName, QWidget* parent) {
    QLabel* chip = ui::makePlainLabel(parent, QStringLiteral("dnsServerChip"));
    chip->setText(serverName);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #8a909b; border-radius: 5px; padding: 1px 6px; "
                                       "font-size: 12px; }"));
    return chip;
}

// Takes over the chip, which becomes a child of the heading and is destroyed with it. Under the
// title, the chip is aligned left so that it keeps its own width; beside it, the title gets all
// the spare width and wraps there.
QWidget* makeRuleHeading(QWidget* chip, const QString& title, bool chipUnderTitle, QWidget* parent) {
    auto* heading = ui::makeChild<QWidget>(parent);
    heading->setObjectName(QStringLiteral("ruleHeading"));
    QLabel* titleLabel = ui::makePlainLabel(heading, QStringLiteral("ruleTitle"));
    titleLabel->setText(title);
    titleLabel->setWordWrap(true);
    chip->setParent(heading);
    // Held by a unique_ptr while it is filled, since it has no parent yet; setLayout makes the
    // heading its owner, hence the release() below.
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
