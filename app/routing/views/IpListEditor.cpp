/*
 * Shows the ranges of one small IP set and passes edits on to the entry actions. Data flows one
 * way: the model publishes a state, applyState() turns its rows into chips, and deleteAt() and
 * add() send requests without changing the chips themselves. A chip's row number is the index into
 * m_rows, which links a click to a stored entry.
 */
#include "IpListEditor.h"

#include "CidrText.h"
#include "AddEntryDialog.h"
#include "EntryActions.h"
#include "EntryChipList.h"

#include "Detach.h"
#include "MakeChild.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace routing {
namespace {

const QColor kChipColour(0xb0, 0xbe, 0xc5);

} // namespace

IpListEditor::IpListEditor(db::AppDatabase& database, EntryActions& actions, QString setName,
                           EntryEditorOptions options, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_texts(texts), m_add(makeEntryAddButton(this, texts)),
      m_chips(ui::makeChild<EntryChipList>(this, texts)), m_model(database) {
    auto* layout = ui::makeChild<QVBoxLayout>(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_kindLabel = addEntryHeader(*this, *layout, *m_add, options);
    if (m_kindLabel) m_kindLabel->setText(QStringLiteral("IP"));  // one text in both languages
    layout->addWidget(m_chips, 1);
    // The header's button is hidden in favour of an add control in the chip list; both are
    // connected to the same startAdd.
    if (options.inlineAdd) {
        m_add->hide();
        m_chips->setTrailingAdd(true);
    }
    connect(m_chips, &EntryChipList::deleteRequested, this, [this](int row) { deleteAt(row); });
    const auto startAdd = [this] { engine::detach(add(), QStringLiteral("add cidrs")); };
    connect(m_add, &QPushButton::clicked, this, startAdd);
    connect(m_chips, &EntryChipList::addRequested, this, startAdd);
    // Subscribing before showSet() lets the states of the first set reach applyState().
    m_stateSub = m_model.states().subscribe([this](const CidrEntriesModel::State& state) { applyState(state); });
    m_model.showSet(std::move(setName));
}

void IpListEditor::showSet(QString setName) { m_model.showSet(std::move(setName)); }

void IpListEditor::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_chips->retranslate(texts);
    m_add->setToolTip(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
}

void IpListEditor::applyState(const CidrEntriesModel::State& state) {
    QList<EntryChip> chips;
    chips.reserve(state.rows.size());
    for (const db::Cidr& row : state.rows) chips.append({cidrToText(row.cidr), kChipColour, chipTextOnLight(), true});
    // Replaced together with the chips; if the two fell out of step, deleteAt() would remove the
    // wrong entry.
    m_rows = state.rows;
    m_chips->setChips(std::move(chips));
}

void IpListEditor::deleteAt(int row) {
    // Turns the position into the entry's id, as positions shift when rows change. Rows outside
    // the list are ignored.
    if (row < 0 || row >= m_rows.size()) return;
    engine::detach(m_actions.deleteCidr(m_rows.at(row).id), QStringLiteral("delete cidr"));
}

QCoro::Task<> IpListEditor::add() {
    // Read before the dialog opens: ranges go to the set shown when adding began, even if
    // showSet() switches to another meanwhile.
    const QString setName = m_model.state().setName;
    EntryActions& actions = m_actions;
    QPointer<IpListEditor> self(this);
    const std::optional<QList<x::common::geo::CIDR>> cidrs = co_await askIpEntries(*window(), m_texts);
    // Ends on a cancelled dialog, and also when the editor was destroyed while it was open.
    if (!cidrs || !self) co_return;
    co_await actions.addCidrs(setName, *cidrs);
}

} // namespace routing
