#include "DomainListEditor.h"

#include "EntryActions.h"
#include "EntryChipList.h"
#include "EntryLabels.h"

#include "Detach.h"
#include "MakeChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace routing {
namespace {

using DomainType = x::common::geo::Domain::Type;

struct Group {
    DomainType type;
    QColor colour;
};
// The order the groups show in, each with the colour of its label chip.
const Group kGroups[] = {{x::common::geo::Domain::Plain, QColor(0x90, 0xca, 0xf9)},
                         {x::common::geo::Domain::RootDomain, QColor(0xa5, 0xd6, 0xa7)},
                         {x::common::geo::Domain::Full, QColor(0xff, 0xcc, 0x80)},
                         {x::common::geo::Domain::Regex, QColor(0xce, 0x93, 0xd8)}};

} // namespace

DomainListEditor::DomainListEditor(db::AppDatabase& database, EntryActions& actions, QString setName,
                                   bool labelled, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_texts(texts), m_chips(ui::makeChild<EntryChipList>(this, texts)),
      m_model(database) {
    auto* layout = ui::makeChild<QVBoxLayout>(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (labelled) {
        m_kindLabel = ui::makeChild<QLabel>(this);
        layout->addWidget(m_kindLabel, 0, Qt::AlignLeft);
    }
    layout->addWidget(m_chips, 1);
    connect(m_chips, &EntryChipList::deleteRequested, this, [this](int row) { deleteAt(row); });
    m_stateSub = m_model.states().subscribe([this](const DomainEntriesModel::State& state) { applyState(state); });
    retranslate(texts);
    m_model.showSet(std::move(setName));
}

void DomainListEditor::showSet(QString setName) { m_model.showSet(std::move(setName)); }

void DomainListEditor::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_chips->retranslate(texts);
    if (m_kindLabel) m_kindLabel->setText(texts.text(QStringLiteral("域名"), QStringLiteral("Domain")));
    applyState(m_model.state());
}

void DomainListEditor::applyState(const DomainEntriesModel::State& state) {
    QList<EntryChip> chips;
    std::vector<std::optional<db::GeoDomain>> entries;
    chips.reserve(state.rows.size() + 4);
    entries.reserve(state.rows.size() + 4);
    for (const Group& group : kGroups) {
        // Shown even when the group is empty.
        chips.append({domainTypeLabel(group.type, m_texts), group.colour, std::nullopt, false});
        entries.emplace_back();
        for (const db::GeoDomain& row : state.rows) {
            if (row.geoDomain.type() != group.type) continue;
            chips.append({QString::fromStdString(row.geoDomain.value()), group.colour.lighter(125), std::nullopt,
                          true});
            entries.emplace_back(row);
        }
    }
    m_entries = std::move(entries);
    m_chips->setChips(std::move(chips));
}

void DomainListEditor::deleteAt(int row) {
    if (row < 0 || row >= static_cast<int>(m_entries.size()) || !m_entries[row]) return;
    engine::detach(m_actions.deleteDomain(*m_entries[row]), QStringLiteral("delete domain"));
}

} // namespace routing
