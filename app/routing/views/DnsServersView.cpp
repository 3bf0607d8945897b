/*
 * Shows DNS servers as cards in columns and runs adding, editing and deleting as coroutines.
 * m_entries is the source for everything on screen: a change goes through DnsServerActions first,
 * then into m_entries, and rebuild() makes new cards, which placeCards() spreads over the columns.
 * A resize that changes the number of columns calls placeCards() alone and reuses the cards. Since
 * the view can be destroyed during any wait, each coroutine checks a QPointer to it before
 * touching members again.
 */
#include "DnsServersView.h"

#include "DnsServerCard.h"
#include "DnsServerFormView.h"
#include "FormEditing.h"

#include "DnsServerActions.h"
#include "DnsServers.h"

#include "ConfirmDialog.h"
#include "Detach.h"
#include "MakeChild.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace routing {

namespace {

constexpr int kGap = 4;
// Positions 0 to 2 are the built-in entries, which can't be edited or deleted. This has to match
// the number of entries defaultDnsServers() returns.
constexpr int kBuiltInCount = 3;

} // namespace

DnsServersView::DnsServersView(DnsServerActions& actions, const RoutingEditorPlace& place,
                               const settings::AppLocalizations& texts, QWidget* parent)
    : ui::Page(parent), m_actions(actions), m_place(place), m_texts(texts), m_entries(defaultDnsServers()) {
    setObjectName(QStringLiteral("dnsServersView"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_add = ui::makeChild<QPushButton>(this);
    m_add->setObjectName(QStringLiteral("addDnsServer"));
    m_add->setProperty("tonal", true);
    connect(m_add, &QPushButton::clicked, this,
            [this] { engine::detach(addDnsServer(), QStringLiteral("addDnsServer")); });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_scroll = ui::makeChild<QScrollArea>(this);
    m_scroll->setObjectName(QStringLiteral("dnsServersScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = ui::makeChild<QWidget>(m_scroll);
    auto columns = std::make_unique<QHBoxLayout>();
    columns->setContentsMargins(0, 0, 0, 70);
    columns->setSpacing(kGap);
    // The raw pointer is kept because placeCards() refills this layout; m_content owns it from the
    // next line on.
    m_columns = columns.get();
    m_content->setLayout(columns.release());
    m_scroll->setWidget(m_content);
    // The viewport is watched rather than the view, since its width is what the cards have to fit
    // into.
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll, 1);
    setLayout(column.release());
    // Also builds the first cards, so it must come after the scroll area and m_columns exist. The
    // built-in servers are shown at once and the stored ones follow when loading ends.
    retranslate(texts);
    engine::detach(loadDnsServers(), QStringLiteral("loadDnsServers"));
}

void DnsServersView::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_add->setText(texts.text(QStringLiteral("添加DNS服务器"), QStringLiteral("Add DNS Server")));
    // A form that is still open follows the language as well. The pointer is null once the form
    // has been destroyed.
    if (m_openForm) m_openForm->retranslate(texts);
    rebuild();
}

// Cards are moved only when the column count changes; within the same count the layouts stretch
// the columns by themselves. The event is still handed to the base class.
bool DnsServersView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        dnsCardColumns(m_scroll->viewport()->width()) != m_columnCount)
        placeCards();
    return ui::Page::eventFilter(watched, event);
}

QCoro::Task<> DnsServersView::loadDnsServers() {
    const QPointer<DnsServersView> self(this);
    QList<db::DnsServer> stored = co_await m_actions.loadStored();
    if (!self) co_return;
    // Built-in entries go first, because position checks rely on it: with two stored servers the
    // list has five entries, and positions 3 and 4 can be edited.
    m_entries = defaultDnsServers() + stored;
    rebuild();
}

QCoro::Task<> DnsServersView::addDnsServer() {
    const QPointer<DnsServersView> self(this);
    auto form = std::make_unique<DnsServerFormView>(std::nullopt, m_texts);
    // Has to be taken before the form is moved into editInForm.
    m_openForm = form.get();
    QCoro::Task<std::optional<x::DnsServerConfig>> editing = editInForm(
        m_place, std::move(form), m_texts.text(QStringLiteral("添加DNS服务器"), QStringLiteral("Add DNS Server")),
        &DnsServerFormView::buildDnsServerConfig, m_texts);
    std::optional<x::DnsServerConfig> config = co_await std::move(editing);
    // Ends here without a change if the form gave no configuration.
    if (!self || !config) co_return;
    QCoro::Task<std::optional<db::DnsServer>> adding = m_actions.add(std::move(*config), m_entries);
    std::optional<db::DnsServer> stored = co_await std::move(adding);
    // The list is left alone unless the action returned a stored row, so the screen does not show
    // a server that was not saved.
    if (!self || !stored) co_return;
    m_entries.append(*stored);
    rebuild();
}

QCoro::Task<> DnsServersView::editDnsServer(int position) {
    if (position < kBuiltInCount || position >= m_entries.size()) co_return;
    const QPointer<DnsServersView> self(this);
    // A copy, because m_entries may be replaced or reordered during the waits below and a
    // reference would then dangle.
    const db::DnsServer entry = m_entries[position];
    auto form = std::make_unique<DnsServerFormView>(entry, m_texts);
    m_openForm = form.get();
    QCoro::Task<std::optional<x::DnsServerConfig>> editing =
        editInForm(m_place, std::move(form), m_texts.text(QStringLiteral("编辑"), QStringLiteral("Edit")),
                   &DnsServerFormView::buildDnsServerConfig, m_texts);
    std::optional<x::DnsServerConfig> config = co_await std::move(editing);
    if (!self || !config) co_return;
    QCoro::Task<std::optional<db::DnsServer>> editingRow = m_actions.edit(entry.id, std::move(*config), m_entries);
    std::optional<db::DnsServer> stored = co_await std::move(editingRow);
    if (!self || !stored) co_return;
    // The list may have changed while the editor was open: find the entry by its id again.
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const db::DnsServer& e) { return e.id == entry.id && e.id != 0; });
    // The entry was removed in the meantime, so there is nothing to update. An id of 0 never
    // matches above.
    if (at == m_entries.end()) co_return;
    *at = *stored;
    rebuild();
}

QCoro::Task<> DnsServersView::deleteDnsServer(int position) {
    if (position < kBuiltInCount || position >= m_entries.size()) co_return;
    const QPointer<DnsServersView> self(this);
    const db::DnsServer entry = m_entries[position];
    // DNS rules that ask it go with it: asked first.
    const QString question = co_await m_actions.deleteQuestion(entry.name, m_texts);
    if (!self) co_return;
    // An empty question means that no confirmation is needed, and the server is removed without a
    // dialog.
    if (!question.isEmpty()) {
        QCoro::Task<bool> asking = ui::confirmDialog(
            *window(), m_texts.text(QStringLiteral("删除DNS服务器"), QStringLiteral("Delete DNS Server")), question,
            m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")), m_texts);
        const bool agreed = co_await std::move(asking);
        if (!agreed || !self) co_return;
    }
    const bool removed = co_await m_actions.remove(entry.name);
    if (!self || !removed) co_return;
    // Removes by id rather than by the position passed in, which may point to another entry after
    // the waits.
    m_entries.removeIf([&](const db::DnsServer& e) { return e.id == entry.id && e.id != 0; });
    rebuild();
}

// Makes all cards anew from m_entries. It must run after every change to that list, because the
// cards' handlers capture positions that would otherwise point to the wrong entries.
void DnsServersView::rebuild() {
    for (DnsServerCard* card : m_cards) {
        // Hidden at once, since deleteLater leaves the card alive until control returns to the
        // event loop.
        card->hide();
        card->deleteLater();  // a card's own click may have led here
    }
    m_cards.clear();
    for (int position = 0; position < m_entries.size(); ++position) {
        auto* card = ui::makeChild<DnsServerCard>(m_content, m_entries[position], position >= kBuiltInCount, m_texts);
        connect(card, &DnsServerCard::editRequested, this,
                [this, position] { engine::detach(editDnsServer(position), QStringLiteral("editDnsServer")); });
        connect(card, &DnsServerCard::deleteRequested, this,
                [this, position] { engine::detach(deleteDnsServer(position), QStringLiteral("deleteDnsServer")); });
        m_cards.push_back(card);
    }
    placeCards();
}

void DnsServersView::placeCards() {
    const int scrollY = m_scroll->verticalScrollBar()->value();
    // The cards are children of the old column holders. Moving them out first keeps them from
    // being destroyed along with those holders below.
    for (DnsServerCard* card : m_cards) card->setParent(m_content);
    while (QLayoutItem* item = m_columns->takeAt(0)) {
        const std::unique_ptr<QLayoutItem> owned(item);
        if (item->widget()) item->widget()->deleteLater();
    }
    m_columnCount = dnsCardColumns(m_scroll->viewport()->width());
    // The gaps between columns are taken off before dividing: a viewport of 612 with two columns
    // gives (612 - 4) / 2 = 304. The lower bound of 1 keeps the width positive in a very narrow
    // view. The division needs a column count of at least 1.
    const int columnWidth = std::max(1, (m_scroll->viewport()->width() - kGap * (m_columnCount - 1)) / m_columnCount);
    std::vector<QVBoxLayout*> columns;
    std::vector<int> heights(static_cast<std::size_t>(m_columnCount), 0);
    for (int i = 0; i < m_columnCount; ++i) {
        auto* holder = ui::makeChild<QWidget>(m_content);
        holder->setObjectName(QStringLiteral("dnsCardColumn"));
        auto layout = std::make_unique<QVBoxLayout>();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kGap);
        columns.push_back(layout.get());
        holder->setLayout(layout.release());
        m_columns->addWidget(holder, 1);
        holder->show();  // a child made under a shown parent stays hidden until asked
    }
    // Each card goes to the shortest column, so columns fill evenly without aligned rows.
    for (DnsServerCard* card : m_cards) {
        // On a tie the leftmost column wins. With two columns and card heights of 100, 60 and 30,
        // the first card brings column 0 to 104, the second brings column 1 to 64, and the third
        // also goes to column 1, making 98.
        const auto shortest = static_cast<std::size_t>(std::min_element(heights.begin(), heights.end()) - heights.begin());
        columns[shortest]->addWidget(card);
        // Names and notes wrap, so a card's height can depend on the column width; the size hint
        // alone would then mislead the packing.
        const int height = card->hasHeightForWidth() ? card->heightForWidth(columnWidth) : card->sizeHint().height();
        heights[shortest] += height + kGap;
        // Needed because setParent above hid the card.
        card->show();
    }
    // Takes up the space left at the bottom, so the cards in a shorter column keep their height
    // and stay at the top.
    for (QVBoxLayout* column : columns) column->addStretch(1);
    // Puts the list back where the user had scrolled to before the columns were taken apart.
    m_scroll->verticalScrollBar()->setValue(scrollY);
}

} // namespace routing
