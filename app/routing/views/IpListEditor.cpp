#include "IpListEditor.h"

#include "CidrText.h"
#include "EntryActions.h"
#include "EntryChipList.h"

#include "Detach.h"
#include "MakeChild.h"

#include <QLabel>
#include <QVBoxLayout>

namespace routing {
namespace {

const QColor kChipColour(0xb0, 0xbe, 0xc5);

} // namespace

IpListEditor::IpListEditor(db::AppDatabase& database, EntryActions& actions, QString setName, bool labelled,
                           const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_chips(ui::makeChild<EntryChipList>(this, texts)), m_model(database) {
    auto* layout = ui::makeChild<QVBoxLayout>(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (labelled) {
        m_kindLabel = ui::makeChild<QLabel>(this);
        m_kindLabel->setText(QStringLiteral("IP"));  // one text in both languages
        layout->addWidget(m_kindLabel, 0, Qt::AlignLeft);
    }
    layout->addWidget(m_chips, 1);
    connect(m_chips, &EntryChipList::deleteRequested, this, [this](int row) { deleteAt(row); });
    m_stateSub = m_model.states().subscribe([this](const CidrEntriesModel::State& state) { applyState(state); });
    m_model.showSet(std::move(setName));
}

void IpListEditor::showSet(QString setName) { m_model.showSet(std::move(setName)); }

void IpListEditor::retranslate(const settings::AppLocalizations& texts) { m_chips->retranslate(texts); }

void IpListEditor::applyState(const CidrEntriesModel::State& state) {
    QList<EntryChip> chips;
    chips.reserve(state.rows.size());
    for (const db::Cidr& row : state.rows) chips.append({cidrToText(row.cidr), kChipColour, std::nullopt, true});
    m_rows = state.rows;
    m_chips->setChips(std::move(chips));
}

void IpListEditor::deleteAt(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    engine::detach(m_actions.deleteCidr(m_rows.at(row).id), QStringLiteral("delete cidr"));
}

} // namespace routing
