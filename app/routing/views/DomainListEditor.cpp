#include "DomainListEditor.h"

#include "AddEntryDialog.h"
#include "EntryActions.h"
#include "EntryChipList.h"
#include "EntryLabels.h"

#include "Detach.h"
#include "MakeChild.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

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
                                   EntryEditorOptions options, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : QWidget(parent), m_actions(actions), m_texts(texts), m_add(makeEntryAddButton(this, texts)),
      m_chips(ui::makeChild<EntryChipList>(this, texts)), m_model(database) {
    auto* layout = ui::makeChild<QVBoxLayout>(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_kindLabel = addEntryHeader(*this, *layout, *m_add, options);
    layout->addWidget(m_chips, 1);
    if (options.inlineAdd) {
        m_add->hide();
        m_chips->setTrailingAdd(true);
    }
    connect(m_chips, &EntryChipList::deleteRequested, this, [this](int row) { deleteAt(row); });
    const auto startAdd = [this] { engine::detach(add(), QStringLiteral("add domain")); };
    connect(m_add, &QPushButton::clicked, this, startAdd);
    connect(m_chips, &EntryChipList::addRequested, this, startAdd);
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
    // One pass over the rows into the groups, keeping each group's row order.
    std::vector<std::vector<int>> grouped(std::size(kGroups));
    for (int i = 0; i < state.rows.size(); ++i) {
        for (std::size_t g = 0; g < std::size(kGroups); ++g) {
            if (state.rows.at(i).geoDomain.type() == kGroups[g].type) {
                grouped[g].push_back(i);
                break;
            }
        }
    }
    QList<EntryChip> chips;
    std::vector<int> entries;
    chips.reserve(state.rows.size() + 4);
    entries.reserve(state.rows.size() + 4);
    for (std::size_t g = 0; g < std::size(kGroups); ++g) {
        const Group& group = kGroups[g];
        // Shown even when the group is empty.
        chips.append({domainTypeLabel(group.type, m_texts), group.colour, chipTextOnLight(), false});
        entries.push_back(-1);
        const QColor entryColour = group.colour.lighter(125);
        for (const int i : grouped[g]) {
            chips.append({QString::fromStdString(state.rows.at(i).geoDomain.value()), entryColour, chipTextOnLight(), true});
            entries.push_back(i);
        }
    }
    m_rows = state.rows;  // shared, not copied
    m_rowOfChip = std::move(entries);
    m_chips->setChips(std::move(chips));
}

void DomainListEditor::deleteAt(int row) {
    if (row < 0 || row >= static_cast<int>(m_rowOfChip.size()) || m_rowOfChip[row] < 0) return;
    engine::detach(m_actions.deleteDomain(m_rows.at(m_rowOfChip[row])), QStringLiteral("delete domain"));
}

QCoro::Task<> DomainListEditor::add() {
    const QString setName = m_model.state().setName;
    EntryActions& actions = m_actions;
    QPointer<DomainListEditor> self(this);
    const std::optional<x::common::geo::Domain> domain = co_await askDomainEntry(*window(), m_texts);
    // The live list shows the new row; this editor may have gone meanwhile.
    if (!domain || !self) co_return;
    co_await actions.addDomain(setName, domain->type(), QString::fromStdString(domain->value()));
}

} // namespace routing
