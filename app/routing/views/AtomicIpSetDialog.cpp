/*
 * Edits an IP set in the same way as its domain counterpart: a form value holds the name and
 * codes, and result() completes it from the fields and builds the set. The ranges come from the
 * database model by subscription and are only shown, so they never enter the form.
 */
#include "AtomicIpSetDialog.h"

#include "CidrText.h"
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

namespace {
const QColor kRangeChip(0xb0, 0xbe, 0xc5);
}

AtomicIpSetDialog::AtomicIpSetDialog(std::optional<db::AtomicIpSet> set, db::AppDatabase& database,
                                     const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_form(atomicIpSetFormOf(set)),
      m_name(ui::makeChild<SetNameField>(this, texts.text(QStringLiteral("名称"), QStringLiteral("Name")),
                                         messages::setNameTaken(texts))),
      m_codes(ui::makeChild<NameListField>(this, texts.text(QStringLiteral("GeoIP代码"), QStringLiteral("GeoIP Codes")),
                                           NameListField::Adder::textField,
                                           texts.text(QStringLiteral("GeoIP代码"), QStringLiteral("GeoIP Code")), texts)),
      m_ranges(ui::makeChild<NameListField>(this, QStringLiteral("IP"), NameListField::Adder::none, QString(), texts)),
      m_entries(database) {
    setObjectName(QStringLiteral("atomicIpSetDialog"));
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setSpacing(12);
    column->addWidget(m_name);
    auto* heading = ui::makePlainLabel(this);
    heading->setText(QStringLiteral("GeoIP"));
    heading->setProperty("cardTitle", true);
    column->addWidget(heading);
    column->addWidget(m_codes);
    column->addWidget(m_ranges);
    column->addStretch(1);
    m_name->setText(m_form.name);
    editTextList(*m_codes, m_form.codes, [this] { redraw(); });
    // Each state replaces all range chips. There are no label chips here, so a new set needs no
    // first fill and simply shows none.
    m_entriesSub = m_entries.states().subscribe([this](const CidrEntriesModel::State& state) {
        QList<EntryChip> chips;
        for (const db::Cidr& row : state.rows) chips.append({cidrToText(row.cidr), kRangeChip, chipTextOnLight(), false});
        m_ranges->setChips(std::move(chips));
    });
    // A new set has no stored name to look up, so the model is left without a set and the range
    // field stays empty.
    if (set) m_entries.showSet(set->name);
    redraw();
}

// Called once at the start and then after each edit of the codes, so the chips match the form's
// list.
void AtomicIpSetDialog::redraw() { m_codes->setChips(nameChips(m_form.codes)); }

// Can be repeated: the name and pending code are read afresh on each call, and a failed build
// leaves the form in place, shows the error at the name and returns none.
std::optional<db::AtomicIpSet> AtomicIpSetDialog::result() {
    m_form.name = m_name->text();
    m_form.pendingCode = m_codes->field()->text();  // dropped by the build, as typed-but-not-added
    std::optional<db::AtomicIpSet> built = buildAtomicIpSet(m_form);
    if (!built) m_name->showError(messages::nameEmpty(m_texts));
    return built;
}

} // namespace routing
