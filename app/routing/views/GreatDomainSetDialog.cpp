/*
 * Edits a working copy of a large domain set's config. The constructor fills the name fields from
 * the form, while the include and exclude lists edit the names inside the form's config and redraw
 * after a change. Typed names stay in their fields until result() copies them into the form and
 * builds the finished config from it.
 */
#include "GreatDomainSetDialog.h"

#include "NameListField.h"
#include "RoutingMessages.h"
#include "SetDialogParts.h"
#include "SetMenus.h"
#include "SetNameField.h"

#include "MakeChild.h"

#include <QVBoxLayout>

namespace routing {

GreatDomainSetDialog::GreatDomainSetDialog(std::optional<x::GreatDomainSetConfig> config, DomainSetLists sets,
                                           const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_sets(std::move(sets)), m_form(greatDomainSetFormOf(config)),
      m_name(ui::makeChild<SetNameField>(this, texts.text(QStringLiteral("名称"), QStringLiteral("Name")),
                                         messages::setNameTaken(texts))),
      m_opposite(ui::makeChild<SetNameField>(
          this, texts.text(QStringLiteral("互斥集合名称"), QStringLiteral("Mutually Exclusive Set Name")),
          messages::setNameTaken(texts))),
      m_include(ui::makeChild<NameListField>(this, texts.text(QStringLiteral("包含"), QStringLiteral("Include")),
                                             NameListField::Adder::menu, QString(), texts)),
      m_exclude(ui::makeChild<NameListField>(this, texts.text(QStringLiteral("排除"), QStringLiteral("Exclude")),
                                             NameListField::Adder::menu, QString(), texts)) {
    setObjectName(QStringLiteral("greatDomainSetDialog"));
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setSpacing(12);
    column->addWidget(m_name);
    column->addWidget(m_opposite);
    column->addWidget(m_include);
    column->addWidget(m_exclude);
    column->addStretch(1);
    m_name->setText(m_form.name);
    m_opposite->setText(m_form.oppositeName);
    // Runs anew at each opening of either menu and lists large sets before small ones. Its source
    // is the set lists passed in at construction, so sets created while the dialog is open do not
    // appear.
    const auto items = [this] {
        QList<std::pair<QString, QString>> pairs;
        QList<SetMenuItem> all = largeDomainSetItems(m_sets.large, m_texts);
        all += smallDomainSetItems(m_sets.small, m_texts);
        for (const SetMenuItem& item : all) pairs.append({item.label, item.name});
        return pairs;
    };
    m_include->setMenuItems(items);
    m_exclude->setMenuItems(items);
    // The form's own name lists are handed over, so edits land in the config that result() builds
    // from.
    editIncludeExclude(*m_include, *m_exclude, *m_form.config.mutable_innames(), *m_form.config.mutable_exnames(),
                       [this] { redraw(); });
    // The callback serves later changes; the names already in the config need this first draw.
    redraw();
}

void GreatDomainSetDialog::redraw() {
    m_include->setChips(setNameChips(m_form.config.innames(), m_texts));
    m_exclude->setChips(setNameChips(m_form.config.exnames(), m_texts));
}

std::optional<x::GreatDomainSetConfig> GreatDomainSetDialog::result() {
    m_form.name = m_name->text();
    m_form.oppositeName = m_opposite->text();
    std::optional<x::GreatDomainSetConfig> built = buildGreatDomainSetConfig(m_form);
    // The typed texts are already in the form, so result() can simply be called again after a
    // correction.
    if (!built) m_name->showError(messages::nameEmpty(m_texts));
    return built;
}

} // namespace routing
