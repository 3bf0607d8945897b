/*
 * Joins a row of app set chips to one entry editor that follows the selected set. Every change
 * goes through the shared page model: chip clicks select, edit or delete there, and the published
 * state comes back to applyState, which redraws the chips and points the editor at the selection.
 * Adding and renaming share one coroutine, told apart by whether an old name is given.
 */
#include "AppSetsPage.h"

#include "AppListEditor.h"
#include "SetChipList.h"

#include "SetNames.h"

#include "Detach.h"
#include "MakeChild.h"

#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace routing {

// The model reads m_services.sets and not the parameter, which has been moved from by then; this
// relies on m_services being declared before m_model.
AppSetsPage::AppSetsPage(RoutingViewServices services, AskName askName, const settings::AppLocalizations& texts,
                         QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_askName(std::move(askName)), m_texts(texts),
      m_model(std::make_shared<SetPageModel>(SetPage::app, m_services.sets)),
      m_chips(ui::makeChild<SetChipList>(this, texts)), m_add(ui::makeChild<QPushButton>(this)),
      m_editorSlot(nullptr) {
    m_add->setObjectName(QStringLiteral("addAppSet"));
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_chips);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    auto slot = std::make_unique<QVBoxLayout>();
    // The raw pointer is kept before ownership passes to the column, because the editor is added
    // to this slot later.
    m_editorSlot = slot.get();
    column->addLayout(slot.release(), 1);
    connect(m_add, &QPushButton::clicked, this, [this] { startSave(std::nullopt); });
    // For a row outside the list value() gives a default-built set instead of asserting, as at()
    // would in a debug build.
    connect(m_chips, &SetChipList::chosen, this,
            [this](int row) { m_model->select(m_model->state().appSets.value(row).name); });
    connect(m_chips, &SetChipList::editRequested, this, [this](int row) {
        if (row >= 0 && row < m_model->state().appSets.size()) startSave(m_model->state().appSets.at(row).name);
    });
    connect(m_chips, &SetChipList::deleteRequested, this, [this](int row) {
        if (row < 0 || row >= m_model->state().appSets.size()) return;
        engine::detach(m_model->deleteSet(SetKind::app, m_model->state().appSets.at(row).name),
                       QStringLiteral("deleteSet"));
    });
    m_stateSub = m_model->states().subscribe([this](const SetPageState& state) { applyState(state); });
    retranslate(texts);
}

void AppSetsPage::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_chips->retranslate(texts);
    m_add->setText(texts.text(QStringLiteral("添加应用集合"), QStringLiteral("Add App Set")));
    if (m_editor) m_editor->retranslate(texts);
    applyState(m_model->state());
}

void AppSetsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a window being restored; only
    // shows made by the application read the list again.
    if (!event->spontaneous()) engine::detach(m_model->load(), QStringLiteral("load app sets"));
}

void AppSetsPage::applyState(const SetPageState& state) {
    std::vector<SetChip> chips;
    for (const db::AppSet& set : state.appSets) {
        // The built-in sets' menus are empty: they are neither renamed nor deleted.
        const bool isUser = !isBuiltInSet(SetKind::app, set.name);
        chips.push_back({displayNameOfSet(set.name, m_texts), state.selected == set.name, isUser, isUser});
    }
    m_chips->setChips(chips);
    // Without a selection the editor is hidden but kept, ready for the next one.
    if (!state.selected) {
        if (m_editor) m_editor->hide();
        return;
    }
    // Built on the first selection, then reused for each later one through showSet.
    if (!m_editor) {
        m_editor = ui::makeChild<AppListEditor>(this, m_services.database, m_services.entries, *state.selected,
                                                EntryEditorOptions{true, true}, m_texts);
        m_editorSlot->addWidget(m_editor);
    } else {
        m_editor->showSet(*state.selected);
    }
    m_editor->show();
}

void AppSetsPage::startSave(std::optional<QString> oldName) {
    if (!m_askName) return;
    // The coroutine gets its own copies of the asker, texts and model pointer, so it can finish
    // the save after the page is gone.
    engine::detach(saveAppSet(m_askName, *this, m_model, std::move(oldName), m_texts), QStringLiteral("saveAppSet"));
}

QCoro::Task<> saveAppSet(AppSetsPage::AskName askName, QWidget& parent, std::shared_ptr<SetPageModel> page,
                         std::optional<QString> oldName, settings::AppLocalizations texts) {
    const QString title = oldName ? texts.text(QStringLiteral("编辑应用集合"), QStringLiteral("Edit App Set"))
                                  : texts.text(QStringLiteral("添加应用集合"), QStringLiteral("Add App Set"));
    // The parent is used only to open the question, not after this await. A cancelled question and
    // an empty name both end without saving.
    const std::optional<QString> name = co_await askName(parent, title, texts);
    // The page may have gone meanwhile; the model it shared has not.
    if (!name || name->isEmpty()) co_return;
    const QString chosen = *name;
    co_await page->saveAppSet(oldName, chosen);
}

} // namespace routing
