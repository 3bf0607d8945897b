/*
 * Builds the rows that describe one connection entry and gives each rule-capable row the action
 * that turns its value into a rule. addEntryDetails fills the caller's column from top to bottom,
 * skipping values that are empty or repeated. One rule side, worked out from whether the entry is
 * direct, is shared by all the add actions. The node's text comes from a coroutine that may finish
 * after the rows are on screen, or after they are gone.
 */
#include "EntryDetails.h"

#include "DetailItems.h"

#include "ConnectionLog.h"
#include "QuickRules.h"

#include "AppLocalizations.h"
#include "BuiltInNameTexts.h"
#include "Detach.h"
#include "MakeChild.h"
#include "Validators.h"

#include <QPointer>
#include <QVBoxLayout>

namespace logs {
namespace {

constexpr int kShortValueLines = 3;
constexpr int kAppLines = 8;

// The entry is taken by value so that it lives in the coroutine's frame across the wait. The names
// object is only referenced and has to outlive the wait.
QCoro::Task<> showNodeText(HandlerNames& names, ConnectionLogEntry entry, QPointer<DetailPair> item) {
    const QString text = co_await names.nodeText(std::move(entry));
    // The dialog may have been closed and its widgets deleted during the wait; the QPointer is
    // then null and the text is dropped.
    if (item) item->setValue(text);
}

} // namespace

QString quickRuleTitle(bool entryIsDirect, const settings::AppLocalizations& t) {
    return entryIsDirect ? t.text(QStringLiteral("添加到代理?"), QStringLiteral("Add to Proxy?"))
                         : t.text(QStringLiteral("添加到直连?"), QStringLiteral("Add to Direct?"));
}

void addEntryDetails(QVBoxLayout& column, QWidget& parent, const ConnectionLogEntry& entry, ConnectionLog& log,
                     const settings::AppLocalizations& t, const EntryDetailOptions& options) {
    const RuleSide side = ruleSideFor(entry.isDirect());
    QuickRules& rules = log.quickRules();
    // Captures by reference, which is fine because it runs only within this call. The add actions
    // outlive the call, so they copy their string and side; they still refer to the log's
    // QuickRules, which must outlast the widgets.
    const auto item = [&](const QString& title, const QString& value, int lines,
                          std::function<QCoro::Task<bool>()> add) {
        auto* shown = ui::makeChild<DetailItem>(&parent, title, value, lines);
        // Without buttons the action is dropped and the row only shows its value.
        if (options.withAddButtons) shown->setAddAction(std::move(add), options.buttonColor);
        column.addWidget(shown);
        return shown;
    };

    // The pair first shows the entry's own tag, then showNodeText replaces it once the name is
    // known.
    if (!entry.isDirect()) {
        auto* node = ui::makeChild<DetailPair>(&parent, t.text(QStringLiteral("节点"), QStringLiteral("Node")), entry.tag);
        node->setObjectName(QStringLiteral("detailNode"));
        column.addWidget(node);
        engine::detach(showNodeText(log.names(), entry, QPointer<DetailPair>(node)), QStringLiteral("nodeText"));
        // The proxy selector's stored name "代理" reads in the language; the user's selectors as named.
        column.addWidget(ui::makeChild<DetailPair>(&parent, t.text(QStringLiteral("选择器"), QStringLiteral("Selector")),
                                                   core::displayNameOfBuiltIn(core::BuiltInName::set, entry.selectorTag, t)));
    }
    const QString dst = entry.dst;
    DetailItem* address = item(t.text(QStringLiteral("地址"), QStringLiteral("Address")), dst, kShortValueLines,
                               [&rules, dst, side] { return rules.addAddressRule(dst, side); });
    if (!entry.dns.isEmpty()) address->setNote(QStringLiteral("DNS: ") + entry.dns);
    // A sniffed domain equal to the destination would repeat the Address row and offer a second
    // button for the same value.
    if (!entry.sniffDomain.isEmpty() && entry.sniffDomain != entry.dst) {
        const QString sniffed = entry.sniffDomain;
        item(t.text(QStringLiteral("嗅探域名"), QStringLiteral("Sniff Domain")), sniffed, kShortValueLines,
             [&rules, sniffed, side] { return rules.addDomainRule(sniffed, side); });
    }
    if (!entry.ipToDomain.isEmpty()) {
        const QString mapped = entry.ipToDomain;
        const QString title = t.text(QStringLiteral("IP -> 域名"), QStringLiteral("IP -> Domain"));
        item(title, mapped, kShortValueLines, [&rules, mapped, side] { return rules.addDomainRule(mapped, side); });
    }
    if (!entry.appId.isEmpty()) {
        const QString path = entry.appId;
        item(t.text(QStringLiteral("应用"), QStringLiteral("App")), path, kAppLines,
             [&rules, path, side] { return rules.addExactAppRule(path, side); });
    }
    // Tested on the extracted name, not on the path, so an entry can have an App row without a
    // keyword row.
    if (const QString name = core::executableNameFromPath(entry.appId); !name.isEmpty()) {
        item(t.text(QStringLiteral("应用关键字"), QStringLiteral("App Keyword")), name, kShortValueLines,
             [&rules, name, side] { return rules.addAppKeywordRule(name, side); });
    }
}

} // namespace logs
