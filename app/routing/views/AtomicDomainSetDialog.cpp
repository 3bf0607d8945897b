/*
 * Edits a domain set through a form value: the constructor fills the form from the given set, the
 * code and attribute fields are bound to its lists, and result() collects the remaining texts and
 * builds the set. The domain entries take a separate path, from the database model through a
 * subscription straight into read-only chips, and are not part of the form.
 */
#include "AtomicDomainSetDialog.h"

#include "NameListField.h"
#include "RoutingMessages.h"
#include "SetDialogParts.h"
#include "SetNameField.h"

#include "Card.h"
#include "MakeChild.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace routing {

AtomicDomainSetDialog::AtomicDomainSetDialog(std::optional<db::AtomicDomainSet> set, db::AppDatabase& database,
                                             const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_form(atomicDomainSetFormOf(set)),
      m_name(ui::makeChild<SetNameField>(this, texts.text(QStringLiteral("名称"), QStringLiteral("Name")),
                                         messages::setNameTaken(texts))),
      m_codes(ui::makeChild<NameListField>(this, texts.text(QStringLiteral("GeoSite代码"), QStringLiteral("GeoSite Codes")),
                                           NameListField::Adder::textField,
                                           texts.text(QStringLiteral("GeoSite代码"), QStringLiteral("GeoSite Code")), texts)),
      m_attributes(ui::makeChild<NameListField>(
          this, texts.text(QStringLiteral("GeoSite属性"), QStringLiteral("GeoSite Attributes")), NameListField::Adder::textField,
          texts.text(QStringLiteral("GeoSite属性"), QStringLiteral("GeoSite Attribute")), texts)),
      m_domains(ui::makeChild<NameListField>(this, texts.text(QStringLiteral("域名"), QStringLiteral("Domain")),
                                             NameListField::Adder::none, QString(), texts)),
      m_entries(database) {
    setObjectName(QStringLiteral("atomicDomainSetDialog"));
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setSpacing(12);
    column->addWidget(m_name);
    auto* heading = ui::makePlainLabel(this);
    heading->setText(QStringLiteral("GeoSite"));
    heading->setProperty("cardTitle", true);
    column->addWidget(heading);
    column->addWidget(m_codes);
    column->addWidget(m_attributes);
    column->addWidget(m_domains);
    column->addStretch(1);
    m_name->setText(m_form.name);
    // The field is bound to the form's own list, and the callback redraws the chips from it after
    // an edit.
    editTextList(*m_codes, m_form.codes, [this] { redraw(); });
    editTextList(*m_attributes, m_form.attributes, [this] { redraw(); });
    m_entriesSub = m_entries.states().subscribe([this](const DomainEntriesModel::State& state) {
        m_domains->setChips(readOnlyDomainChips(state.rows, m_texts));
    });
    // A new set has no entries yet; its label chips show all the same.
    m_domains->setChips(readOnlyDomainChips({}, m_texts));
    // Entries are looked up under the stored name, so typing a new name in the field doesn't
    // change which entries are shown.
    if (set) m_entries.showSet(set->name);
    redraw();
}

// Chips are always rebuilt from the form, which holds the real lists; the fields only display
// them.
void AtomicDomainSetDialog::redraw() {
    m_codes->setChips(nameChips(m_form.codes));
    m_attributes->setChips(nameChips(m_form.attributes));
}

// Reads the name and both half-typed inputs from the fields on every call, so it can be called
// again after a refusal. A failed build is reported at the name field and returns none.
std::optional<db::AtomicDomainSet> AtomicDomainSetDialog::result() {
    m_form.name = m_name->text();
    // Text typed but not yet added is handed over separately from the list, leaving its treatment
    // to the build.
    m_form.pendingCode = m_codes->field()->text();
    m_form.pendingAttribute = m_attributes->field()->text();
    std::optional<db::AtomicDomainSet> built = buildAtomicDomainSet(m_form);
    if (!built) m_name->showError(messages::nameEmpty(m_texts));
    return built;
}

} // namespace routing
