/*
 * Edits a working copy of a large IP set's config, in which the include and exclude lists change
 * the names directly. The small sets on offer come from an asynchronous read started at the end of
 * the constructor, so the dialog is usable before they arrive. The menus ask choices() for their
 * items at each opening, and result() takes the typed name and builds the config.
 */
#include "GreatIpSetDialog.h"

#include "NameListField.h"
#include "RoutingMessages.h"
#include "SetActions.h"
#include "SetDialogParts.h"
#include "SetNameField.h"
#include "SetNames.h"

#include "Detach.h"
#include "MakeChild.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace routing {

GreatIpSetDialog::GreatIpSetDialog(std::optional<x::GreatIPSetConfig> config, SetActions& sets,
                                   const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_form(greatIpSetFormOf(config)),
      m_name(ui::makeChild<SetNameField>(this, texts.text(QStringLiteral("名称"), QStringLiteral("Name")),
                                         messages::setNameTaken(texts))),
      m_include(ui::makeChild<NameListField>(this, texts.text(QStringLiteral("包含"), QStringLiteral("Include")),
                                             NameListField::Adder::menu, QString(), texts)),
      m_exclude(ui::makeChild<NameListField>(this, texts.text(QStringLiteral("排除"), QStringLiteral("Exclude")),
                                             NameListField::Adder::menu, QString(), texts)) {
    setObjectName(QStringLiteral("greatIpSetDialog"));
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setSpacing(12);
    column->addWidget(m_name);
    column->addWidget(m_include);
    column->addWidget(m_exclude);
    column->addStretch(1);
    m_name->setText(m_form.name);
    // Each menu filters against its own list alone: a set already included is still offered under
    // exclude, and the reverse.
    m_include->setMenuItems([this] { return choices(m_form.config.innames()); });
    m_exclude->setMenuItems([this] { return choices(m_form.config.exnames()); });
    editIncludeExclude(*m_include, *m_exclude, *m_form.config.mutable_innames(), *m_form.config.mutable_exnames(),
                       [this] { redraw(); });
    redraw();
    // A constructor cannot await, so the read runs detached and fills m_smallSets later.
    engine::detach(loadSmallSets(sets), QStringLiteral("load small IP sets"));
}

QCoro::Task<> GreatIpSetDialog::loadSmallSets(SetActions& sets) {
    QPointer<GreatIpSetDialog> self(this);
    // A failed read leaves the menus empty.
    const IpSetLists lists = co_await sets.loadIpSets();
    // The dialog may be destroyed during the read, so no member may be touched before this check.
    if (!self) co_return;
    // No redraw is needed: the menus read this list when they open, and the chips come from the
    // config's names.
    m_smallSets = lists.small;
}

// Keeps the order of the small sets and skips names already taken: with sets a, b, c and b taken,
// it offers a and c. The label is for display, the stored name is what gets chosen.
QList<std::pair<QString, QString>> GreatIpSetDialog::choices(
    const google::protobuf::RepeatedPtrField<std::string>& taken) const {
    QList<std::pair<QString, QString>> items;
    for (const db::AtomicIpSet& set : m_smallSets) {
        // The config keeps names as UTF-8 std::string, which toStdString() also yields, so the two
        // compare directly.
        const std::string name = set.name.toStdString();
        if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
        items.append({displayNameOfSet(set.name, m_texts), set.name});
    }
    return items;
}

void GreatIpSetDialog::redraw() {
    m_include->setChips(setNameChips(m_form.config.innames(), m_texts));
    m_exclude->setChips(setNameChips(m_form.config.exnames(), m_texts));
}

std::optional<x::GreatIPSetConfig> GreatIpSetDialog::result() {
    m_form.name = m_name->text();
    std::optional<x::GreatIPSetConfig> built = buildGreatIpSetConfig(m_form);
    if (!built) m_name->showError(messages::nameEmpty(m_texts));
    return built;
}

} // namespace routing
