/*
 * Shows the stored selectors as cards in a scrolling grid, below a button that adds one. The
 * selectors live in m_list, whose listChanged signal runs showList; that matches cards to
 * SelectorEdits objects and hands them to the grid in list order. Adding and deleting are
 * coroutines started through runSelectorAction, which ask what they need to and then leave the
 * change to m_list. The page can be destroyed while they wait, so they test a QPointer to it
 * before touching its members again.
 */
#include "SelectorsPage.h"

#include "SelectorAction.h"
#include "SelectorCard.h"
#include "SelectorEdits.h"
#include "SelectorGrid.h"
#include "SelectorList.h"
#include "SelectorStore.h"

#include "AppDatabase.h"
#include "ConfirmDialog.h"
#include "CoreController.h"
#include "LanguageController.h"
#include "MakeChild.h"
#include "PromptTextDialog.h"
#include "StoredReferences.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nodes {

SelectorsPage::SelectorsPage(SelectorsPageServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_texts(m_services.language.localizations()) {
    setObjectName(QStringLiteral("selectorsPage"));
    m_list = ui::makeChild<SelectorList>(this, SelectorListServices{SelectorStore(m_services.database), m_services.core, m_services.messages});

    auto page = std::make_unique<QVBoxLayout>();
    page->setContentsMargins(0, 0, 0, 0);
    m_scroll = ui::makeChild<QScrollArea>(this);
    // The content takes on the viewport's width, so resizing the page reaches the grid and makes
    // it count its columns anew; a horizontal scroll bar is not needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = ui::makeChild<QWidget>(m_scroll);
    content->setObjectName(QStringLiteral("selectorsContent"));
    auto column = std::make_unique<QVBoxLayout>();
    // The grid gets the page's whole width: its columns are counted from it.
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    m_add = ui::makeChild<QPushButton>(content);
    m_add->setObjectName(QStringLiteral("addSelector"));
    m_add->setProperty("tonal", true);
    auto addRow = std::make_unique<QHBoxLayout>();
    addRow->setContentsMargins(12, 0, 12, 0);
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    column->addLayout(addRow.release());
    m_grid = ui::makeChild<SelectorGrid>(content);
    column->addWidget(m_grid);
    // Takes up the height left over, so that a few cards stay at the top.
    column->addStretch(1);
    content->setLayout(column.release());
    m_scroll->setWidget(content);
    page->addWidget(m_scroll);
    setLayout(page.release());

    connect(m_add, &QPushButton::clicked, this,
            [this] { runSelectorAction(addSelector(), m_services.messages, QStringLiteral("AddSelector")); });
    // Connected before load is started below, so that the first list cannot be missed.
    connect(m_list, &SelectorList::listChanged, this, &SelectorsPage::showList);
    m_languageSubscription = m_services.language.changes().subscribe([this](settings::Language language) {
        m_texts = settings::AppLocalizations(language);
        retranslate();
    });
    // Gives the button its first text; there are no cards yet.
    retranslate();
    runSelectorAction(m_list->load(), m_services.messages, QStringLiteral("LoadSelectors"));
}

SelectorsPage::~SelectorsPage() = default;

QCoro::Task<> SelectorsPage::addSelector() {
    const QString title = m_texts.text(QStringLiteral("添加选择器"), QStringLiteral("Add Selector"));
    const QString note =
        m_texts.text(QStringLiteral("选择器名称不能重复"), QStringLiteral("Selector name cannot be duplicated"));
    QPointer<SelectorsPage> self(this);
    std::optional<QString> name;
    // A prompt supplied with the services takes the place of the built-in dialog.
    if (m_services.promptText) {
        name = co_await m_services.promptText(*this, title, note);
    } else {
        QWidget& window = *this->window();
        name = co_await ui::promptTextDialog(window, title, note, m_texts);
    }
    // If the page has gone or no name was given, nothing is added.
    if (!self || !name) co_return;
    co_await m_list->addSelector(*name);
}

// Looks up what refers to the selector and asks the user only if something does; an unused one is
// deleted without a question. The name is taken by value because the coroutine goes on after the
// signal that passed it by reference has returned.
QCoro::Task<> SelectorsPage::deleteSelector(QString name) {
    QPointer<SelectorsPage> self(this);
    // Holds its own copy of the name and nothing of the page, so the query does not depend on the
    // page still being there.
    const auto users = [name](db::Connection& c) { return core::storedUsersOf(c, core::StoredKind::selector, {name}); };
    const QList<core::StoredUser> found = co_await m_services.database.run(users);
    if (!self) co_return;
    if (!found.isEmpty()) {
        QCoro::Task<bool> asking =
            ui::confirmDialog(*window(), m_texts.text(QStringLiteral("删除选择器"), QStringLiteral("Delete Selector")),
                              core::deleteUsedQuestion(found, m_texts), m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")),
                              m_texts);
        const bool agreed = co_await std::move(asking);
        if (!agreed || !self) co_return;
    }
    co_await m_list->deleteSelector(name);
}

// Walks m_list because the hash has no order of its own. The proxy selector's card is kept apart
// in m_proxyCard and is not among these.
QList<SelectorCard*> SelectorsPage::cards() const {
    QList<SelectorCard*> cards;
    for (const auto& edits : m_list->selectors()) {
        if (const auto it = m_cards.find(edits.get()); it != m_cards.end() && *it) cards << it->data();
    }
    return cards;
}

// Gives null for an unknown name, and for the proxy selector too, since showList never enters it
// in m_cards.
SelectorCard* SelectorsPage::card(const QString& name) const {
    const auto edits = m_list->find(name);
    if (!edits) return nullptr;
    const auto it = m_cards.find(edits.get());
    return it == m_cards.end() ? nullptr : it->data();
}

// Brings the cards in line with the list. A card belongs to the address of its SelectorEdits
// object: while that object stays in the list its card is reused, and a new object gets a new
// card. With A and B shown and B and C now listed, B keeps its card, C gets one and A's is
// removed.
void SelectorsPage::showList() {
    const QString proxyName = QString::fromUtf8(core::kProxySelectorTag);
    QHash<const SelectorEdits*, QPointer<SelectorCard>> kept;
    QList<QWidget*> shown;
    for (const auto& edits : m_list->selectors()) {
        if (edits->name() == proxyName) {
            // This card comes from the services, which may leave the function out; then the proxy
            // selector is not shown. Once made, the card is reused on later calls.
            if (!m_proxyCard && m_services.proxySelectorCard) m_proxyCard = m_services.proxySelectorCard(*m_grid);
            if (m_proxyCard) shown << m_proxyCard.data();
            continue;
        }
        // Gives a null pointer both for an object not seen before and for a card that has been
        // destroyed, so either way a card is made below.
        QPointer<SelectorCard> card = m_cards.value(edits.get());
        if (!card) {
            card = ui::makeChild<SelectorCard>(
                m_grid, edits, SelectorEditorServices{m_services.repository, m_services.nodeList, m_services.messages},
                m_texts);
            connect(card.data(), &SelectorCard::deleteRequested, this, [this](const QString& name) {
                runSelectorAction(deleteSelector(name), m_services.messages, QStringLiteral("DeleteSelector"));
            });
        }
        kept.insert(edits.get(), card);
        shown << card.data();
    }
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it) {
        // Whatever is in the old map and not in the new one has left the list. deleteLater waits
        // for the event loop, so the card is hidden now.
        if (!kept.contains(it.key()) && *it) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    m_cards = std::move(kept);
    // New cards are already children of the grid, but they stand in no column until this call.
    m_grid->setCards(shown);
}

// m_texts has to hold the new language before this runs. Cards made later are given m_texts as
// they are built, so only those already present need telling.
void SelectorsPage::retranslate() {
    m_add->setText(m_texts.text(QStringLiteral("添加选择器"), QStringLiteral("Add Selector")));
    for (const auto& card : m_cards) {
        if (card) card->retranslate(m_texts);
    }
}

} // namespace nodes
