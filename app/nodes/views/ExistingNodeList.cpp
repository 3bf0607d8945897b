/*
 * Shows the nodes of one view under a search field and reports the one the user picks. setNodes
 * hands the nodes to the name model, typing passes the search text to that same model, and the
 * list view draws whatever rows the model keeps. Clicks, Enter in the field and activation in the
 * list all end in choose, which turns a shown row back into a place in the full view before the
 * signal goes out.
 */
#include "ExistingNodeList.h"

#include "NodeNameModel.h"

#include "MakeChild.h"

#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QVBoxLayout>

namespace nodes {
namespace {

constexpr QSize kListSize{320, 360};

} // namespace

ExistingNodeList::ExistingNodeList(const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts) {
    setObjectName(QStringLiteral("existingNodeList"));
    m_names = ui::makeChild<NodeNameModel>(this);
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(8, 8, 8, 8);
    m_search = ui::makeChild<QLineEdit>(this);
    m_search->setObjectName(QStringLiteral("existingNodeSearch"));
    layout->addWidget(m_search);
    m_list = ui::makeChild<QListView>(this);
    m_list->setObjectName(QStringLiteral("existingNodes"));
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFixedSize(kListSize);
    m_list->setModel(m_names);
    layout->addWidget(m_list);
    setLayout(layout.release());

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_names->setSearch(text); });
    // Enter in the search field takes the first row left, so a search narrowed to one node needs
    // no mouse; with no rows left it does nothing.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (shownCount() > 0) choose(0);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // Enter chooses too; where a click already activates, the click above has chosen.
    if (!m_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
        connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
}

void ExistingNodeList::setNodes(const ExistingNodeCatalogue::ViewNodes& nodes) {
    m_search->setPlaceholderText(
        m_texts.text(QStringLiteral("搜索 %1 个节点"), QStringLiteral("Search %1 nodes")).arg(nodes.count()));
    m_names->setNodes(nodes);
}

qsizetype ExistingNodeList::shownCount() const { return m_names->rowCount(); }

// Rows shift as the search narrows, so the signal carries the model's index instead. If the search
// leaves only nodes 4 and 9, shown row 1 emits 9. A negative index from the model emits nothing.
void ExistingNodeList::choose(qsizetype shownRow) {
    const qsizetype index = m_names->nodeIndex(shownRow);
    if (index >= 0) emit chosen(index);
}

} // namespace nodes
