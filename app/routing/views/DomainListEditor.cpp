/*
 * Shows the domains of one set as chips grouped by type and passes additions and deletions to
 * EntryActions. Data flows one way: m_model publishes a state, applyState() sorts its rows into
 * groups, and m_chips asks for single chips through a function. Deleting and adding do not touch
 * the chips directly; the list changes when the model publishes new rows. m_shown links the two
 * sides, mapping a chip's number back to its row.
 */
#include "DomainListEditor.h"

#include "AddEntryDialog.h"
#include "EntryActions.h"
#include "EntryChipList.h"
#include "EntryChipModel.h"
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
    // The add chip at the end of the list replaces the button; both lead to the same startAdd
    // handler.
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
    // The set is chosen last, when the subscription and the labels are already in place to receive
    // its rows.
    m_model.showSet(std::move(setName));
}

void DomainListEditor::showSet(QString setName) { m_model.showSet(std::move(setName)); }

// m_shown has to be dropped before applyState() runs. The rows are the same as before, so it would
// return early and leave the group labels in the old language.
void DomainListEditor::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_chips->retranslate(texts);
    if (m_kindLabel) m_kindLabel->setText(texts.text(QStringLiteral("域名"), QStringLiteral("Domain")));
    m_shown.reset();  // the label chips change
    applyState(m_model.state());
}

// The rows in group order: beside each chip its row in rows, or -(group + 1) for a group's label.
struct DomainListEditor::Shown {
    QList<db::GeoDomain> rows;  // shared with the state, not copied
    std::vector<int> rowOfChip;
    std::vector<QString> labels;
};

void DomainListEditor::applyState(const DomainEntriesModel::State& state) {
    // The whole list after a first page that already held it: the view keeps its layout.
    if (m_shown && m_shown->rows == state.rows) return;
    // One pass over the rows into the groups, keeping each group's row order.
    std::vector<std::vector<int>> grouped(std::size(kGroups));
    // Each row lands in at most one group, and a row whose type is not in kGroups gets no chip.
    // Rows of types Full, Plain, Full give Plain {1} and Full {0, 2}, with the other two groups
    // empty.
    for (int i = 0; i < state.rows.size(); ++i) {
        for (std::size_t g = 0; g < std::size(kGroups); ++g) {
            if (state.rows.at(i).geoDomain.type() == kGroups[g].type) {
                grouped[g].push_back(i);
                break;
            }
        }
    }
    // A fresh object for each state, shared with the chip function below. That function keeps its
    // own rows and labels alive even after m_shown moves on to a newer state.
    auto shown = std::make_shared<Shown>();
    shown->rows = state.rows;
    shown->rowOfChip.reserve(state.rows.size() + std::size(kGroups));
    for (std::size_t g = 0; g < std::size(kGroups); ++g) {
        // Shown even when the group is empty.
        shown->labels.push_back(domainTypeLabel(kGroups[g].type, m_texts));
        // Labels are stored as negative numbers, offset by one because 0 is a valid row. The rows
        // from the example above give {-1, 1, -2, -3, 0, 2, -4}: a label for each of the four
        // groups, with the rows behind their own label.
        shown->rowOfChip.push_back(-static_cast<int>(g) - 1);
        shown->rowOfChip.insert(shown->rowOfChip.end(), grouped[g].begin(), grouped[g].end());
    }
    m_shown = shown;
    // Captures only the shared data and not the editor, so it depends on no member that could
    // change later.
    const auto chipAt = [shown](int chip) -> EntryChip {
        const int row = shown->rowOfChip[static_cast<std::size_t>(chip)];
        if (row < 0) {
            // Undoes the offset: a stored -3 gives index 2, the Full group.
            const auto g = static_cast<std::size_t>(-row - 1);
            return {shown->labels[g], kGroups[g].colour, chipTextOnLight(), false};
        }
        const x::common::geo::Domain& domain = shown->rows.at(row).geoDomain;
        QColor colour;
        for (const Group& group : kGroups)
            if (group.type == domain.type()) colour = group.colour.lighter(125);
        // A domain gets a lighter shade of its group's label colour, so the label stands out from
        // its entries.
        return {QString::fromStdString(domain.value()), colour, chipTextOnLight(), true};
    };
    // The list receives a count and a function instead of finished chips, so no chip is built here
    // even for a large set.
    m_chips->setLazyChips(LazyChips{static_cast<int>(shown->rowOfChip.size()), chipAt});
}

// The number counts chips, labels included, so it must be translated through rowOfChip. Without a
// shown list, outside its range or on a group's label, nothing is deleted.
void DomainListEditor::deleteAt(int chip) {
    if (!m_shown || chip < 0 || chip >= static_cast<int>(m_shown->rowOfChip.size())) return;
    const int row = m_shown->rowOfChip[static_cast<std::size_t>(chip)];
    if (row < 0) return;
    engine::detach(m_actions.deleteDomain(m_shown->rows.at(row)), QStringLiteral("delete domain"));
}

QCoro::Task<> DomainListEditor::add() {
    // Read before the dialog opens, so the domains go to the set shown when adding began even if
    // showSet() switches to another one meanwhile.
    const QString setName = m_model.state().setName;
    EntryActions& actions = m_actions;
    QPointer<DomainListEditor> self(this);
    const std::optional<QList<x::common::geo::Domain>> domains = co_await askDomainEntries(*window(), m_texts);
    // The live list shows the new rows; this editor may have gone meanwhile.
    if (!domains || !self) co_return;
    co_await actions.addDomains(setName, *domains);
}

} // namespace routing
