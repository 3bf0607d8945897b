#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace nodes {

// As many columns as whole 300-pixel widths fit, and one where none does.
int selectorGridColumns(int width);

// The selector cards in columns, each column stacking its cards by their own height, 4 pixels
// apart and 70 below the last: card i goes to column i modulo the column count.
class SelectorGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 300;
    static constexpr int kCardGap = 4;
    static constexpr int kBottomGap = 70;

    explicit SelectorGrid(QWidget* parent = nullptr);

    // The cards in order; the grid takes them as children.
    void setCards(const QList<QWidget*>& cards);
    int columnCount() const { return m_columnCount; }
    // The column a card stands in, -1 for none.
    int columnOf(const QWidget* card) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QHBoxLayout* m_row;
    QList<QPointer<QWidget>> m_cards;
    QList<QWidget*> m_columns;
    int m_columnCount = 0;
};

} // namespace nodes
