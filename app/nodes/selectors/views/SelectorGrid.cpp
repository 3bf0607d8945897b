/*
 * Deals card widgets out over as many columns as the grid's width allows, and deals them again
 * when that number changes. setCards and resizeEvent both turn a width into a column count and
 * hand it to arrange, which builds new column widgets and fills them from the remembered cards.
 * The column a card stands in is simply its parent widget, which is what columnOf compares.
 */
#include "SelectorGrid.h"

#include "MakeChild.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace nodes {

// The division drops the remainder: 899 gives 2 and 900 gives 3. For 299 it gives 0, raised to 1
// so that arrange has a column to fill and never takes a modulo by zero.
int selectorGridColumns(int width) { return std::max(1, width / SelectorGrid::kColumnWidth); }

SelectorGrid::SelectorGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("selectorGrid"));
    m_row = ui::makeChild<QHBoxLayout>(this);
    m_row->setContentsMargins(0, 0, 0, kBottomGap);
    m_row->setSpacing(kCardGap);
    arrange(1);
}

void SelectorGrid::setCards(const QList<QWidget*>& cards) {
    m_cards.clear();
    for (QWidget* card : cards) {
        card->setParent(this);
        m_cards << card;
    }
    arrange(selectorGridColumns(width()));
}

int SelectorGrid::columnOf(const QWidget* card) const {
    for (int column = 0; column < m_columns.size(); ++column) {
        if (card->parentWidget() == m_columns[column]) return column;
    }
    return -1;
}

void SelectorGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int columns = selectorGridColumns(event->size().width());
    // From 610 to 890 pixels the count stays 2: the layout stretches the columns and no card
    // changes its parent.
    if (columns != m_columnCount) arrange(columns);
}

void SelectorGrid::arrange(int columns) {
    // The cards leave their old columns before those go.
    for (const QPointer<QWidget>& card : m_cards) {
        if (card) card->setParent(this);
    }
    for (QWidget* column : m_columns) {
        m_row->removeWidget(column);
        column->deleteLater();
    }
    m_columns.clear();
    m_columnCount = columns;
    std::vector<QVBoxLayout*> stacks;
    for (int i = 0; i < columns; ++i) {
        auto* column = ui::makeChild<QWidget>(this);
        auto* stack = ui::makeChild<QVBoxLayout>(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(kCardGap);
        m_row->addWidget(column, 1, Qt::AlignTop);
        // The layout would show it only from a queued call, after the cards were first painted.
        column->show();
        m_columns << column;
        stacks.push_back(stack);
    }
    int index = 0;
    for (const QPointer<QWidget>& card : m_cards) {
        if (!card) continue;
        // With 3 columns, cards 0, 1, 2, 3 go to columns 0, 1, 2, 0. A destroyed card is skipped
        // before index moves on, so it leaves no gap.
        stacks[static_cast<std::size_t>(index++ % columns)]->addWidget(card); // takes the card into its column
        // A change of parent hides a widget, so the card has to be shown again.
        card->show();
    }
    for (QVBoxLayout* stack : stacks) stack->addStretch(1);
}

} // namespace nodes
