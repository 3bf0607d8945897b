/*
 * Shows the entries of one app set in two stacked faces, chips and lines, both filled from every
 * state the model publishes, so a change of width needs no reload. A click comes back as a chip or
 * line number, which is turned into a row of the last state and then into the id to delete. Adding
 * runs as a detached coroutine that asks for entries and hands them to the actions. Neither path
 * edits the shown rows itself; they change with the model's next state.
 */
#include "AppListEditor.h"

#include "AddAppDialog.h"
#include "AppLineList.h"
#include "EntryActions.h"
#include "EntryChipList.h"
#include "EntryLabels.h"

#include "Detach.h"
#include "MakeChild.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace routing {
namespace {

struct AppGroup {
    x::AppId::Type type;
    QColor colour;
};
// The order here is the order of the chip groups. An entry of a type missing from this table would
// still get its line but no chip.
const AppGroup kAppGroups[] = {{x::AppId::Keyword, QColor(0x90, 0xca, 0xf9)},
                         {x::AppId::Prefix, QColor(0xa5, 0xd6, 0xa7)},
                         {x::AppId::Exact, QColor(0xff, 0xcc, 0x80)}};

// Exclusive limit: a width of 599 is narrow, 600 is wide.
constexpr int kNarrowBelow = 600;

} // namespace

AppListEditor::AppListEditor(db::AppDatabase& database, EntryActions& actions, QString setName,
                             EntryEditorOptions options, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_texts(texts), m_options(options), m_add(makeEntryAddButton(this, texts)),
      m_addApp(ui::makeChild<QPushButton>(this)), m_faces(ui::makeChild<QStackedWidget>(this)),
      m_chips(ui::makeChild<EntryChipList>(m_faces, texts)), m_lines(ui::makeChild<AppLineList>(m_faces)),
      m_model(database) {
    m_addApp->setObjectName(QStringLiteral("addApp"));
    m_faces->addWidget(m_chips);
    m_faces->addWidget(m_lines);
    auto* layout = ui::makeChild<QVBoxLayout>(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_kindLabel = addEntryHeader(*this, *layout, *m_add, options);
    layout->addWidget(m_faces, 1);
    if (options.inlineAdd) {
        // After the last chip when wide, "Add App" under the lines when narrow.
        m_add->hide();
        m_chips->setTrailingAdd(true);
        layout->addWidget(m_addApp, 0, Qt::AlignLeft);
    }
    m_addApp->hide();
    const auto startAdd = [this] { engine::detach(add(), QStringLiteral("add app")); };
    connect(m_add, &QPushButton::clicked, this, startAdd);
    connect(m_addApp, &QPushButton::clicked, this, startAdd);
    connect(m_chips, &EntryChipList::addRequested, this, startAdd);
    connect(m_chips, &EntryChipList::deleteRequested, this, [this](int chip) { deleteChip(chip); });
    connect(m_lines, &AppLineList::deleteRequested, this, [this](int row) { deleteRow(row); });
    // Subscribed only once both faces exist, since applyState writes to them.
    m_stateSub = m_model.states().subscribe([this](const AppEntriesModel::State& state) { applyState(state); });
    retranslate(texts);
    applyWidth();
    m_model.showSet(std::move(setName));
}

void AppListEditor::showSet(QString setName) { m_model.showSet(std::move(setName)); }

void AppListEditor::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_chips->retranslate(texts);
    if (m_kindLabel) m_kindLabel->setText(texts.text(QStringLiteral("应用"), QStringLiteral("App")));
    m_add->setToolTip(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    m_addApp->setText(texts.text(QStringLiteral("添加应用"), QStringLiteral("Add App")));
    // Type labels are built into the chips and lines, so the current state is applied again to
    // make them in the new language.
    applyState(m_model.state());
}

QPushButton* AppListEditor::addButton() const { return m_options.inlineAdd ? m_addApp : m_add; }

void AppListEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

void AppListEditor::applyWidth() {
    // Before its first layout the editor has no width of its own yet: wide, as for no number.
    const bool narrow = testAttribute(Qt::WA_Resized) && width() < kNarrowBelow;
    m_narrow = narrow;
    // The cast gives both branches a common type; the two face classes are unrelated apart from
    // their QWidget base.
    m_faces->setCurrentWidget(narrow ? static_cast<QWidget*>(m_lines) : m_chips);
    if (m_options.inlineAdd) m_addApp->setVisible(narrow);
}

void AppListEditor::applyState(const AppEntriesModel::State& state) {
    // Row numbers from either face are looked up in this copy, so it must change together with
    // what the faces show.
    m_rows = state.rows;
    if (!state.isLoaded) {
        // Nothing before the first list.
        m_rowOfChip.clear();
        m_chips->setChips({});
        m_lines->setLines({});
        return;
    }
    QList<AppLine> lines;
    lines.reserve(state.rows.size());
    std::vector<std::vector<int>> grouped(std::size(kAppGroups));
    for (int i = 0; i < state.rows.size(); ++i) {
        const x::AppId& app = state.rows.at(i).appId;
        lines.append({QString::fromStdString(app.value()), appIdTypeLabel(app.type(), m_texts)});
        for (std::size_t g = 0; g < std::size(kAppGroups); ++g) {
            if (app.type() == kAppGroups[g].type) {
                grouped[g].push_back(i);
                break;
            }
        }
    }
    // Flattens the groups and records the source row of each chip. With rows Exact a, Keyword b,
    // Exact c the chips are Keyword, b, Prefix, Exact, a, c and the map is -1, 1, -1, -1, 0, 2; a
    // group without entries keeps its label.
    QList<EntryChip> chips;
    std::vector<int> rowOfChip;
    for (std::size_t g = 0; g < std::size(kAppGroups); ++g) {
        chips.append({appIdTypeLabel(kAppGroups[g].type, m_texts), kAppGroups[g].colour, chipTextOnLight(), false});
        rowOfChip.push_back(-1);
        const QColor entryColour = kAppGroups[g].colour.lighter(125);
        for (const int i : grouped[g]) {
            chips.append({QString::fromStdString(state.rows.at(i).appId.value()), entryColour, chipTextOnLight(), true});
            rowOfChip.push_back(i);
        }
    }
    m_rowOfChip = std::move(rowOfChip);
    m_chips->setChips(std::move(chips));
    m_lines->setLines(std::move(lines));
}

void AppListEditor::deleteChip(int chip) {
    // Label chips map to -1 and end here, as does a number outside the current map.
    if (chip < 0 || chip >= static_cast<int>(m_rowOfChip.size()) || m_rowOfChip[chip] < 0) return;
    deleteRow(m_rowOfChip[chip]);
}

void AppListEditor::deleteRow(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    engine::detach(m_actions.deleteApp(m_rows.at(row).id), QStringLiteral("delete app"));
}

QCoro::Task<> AppListEditor::add() {
    // Taken before the dialog opens, so the entries go to the set it was opened for even if
    // showSet switches the editor meanwhile.
    const QString setName = m_model.state().setName;
    EntryActions& actions = m_actions;
    // The editor can be destroyed while the dialog is open. After the check only locals and the
    // actions are used, so the last await doesn't need the editor either.
    QPointer<AppListEditor> self(this);
    const std::optional<QList<x::AppId>> apps = co_await askAppEntries(*window(), m_texts);
    if (!apps || !self) co_return;
    co_await actions.addApps(setName, *apps);
}

} // namespace routing
