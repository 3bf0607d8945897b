#pragma once

#include "SummaryLine.h"

#include <QFrame>
#include <QList>
#include <QPoint>

#include <vector>

class QToolButton;
class QVBoxLayout;

namespace routing {

// A read-only rule row: its heading, and the condition lines once it is opened (closed at first).
class ExpandableRuleRow final : public QFrame {
    Q_OBJECT
public:
    ExpandableRuleRow(QWidget* heading, const QList<SummaryLine>& lines, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QToolButton* toggleButton() const { return m_toggle; }

private:
    QToolButton* m_toggle;
    QWidget* m_lines;
};

// Rules in a rounded box, one row each with a divider between rows; the box does not scroll.
QFrame* makeRuleBox(QWidget* parent);
void addRuleRow(QFrame& box, QWidget* row);

// The rows of a custom rule list: a tap (Space, Enter on the focused row) opens the rule, the end
// button deletes it, and a drag or Alt+Up / Alt+Down moves it. The drop position counts the rows
// before the dragged one is taken out. A row moved by key keeps the focus once the rows come back.
class ReorderableRuleList final : public QFrame {
    Q_OBJECT
public:
    explicit ReorderableRuleList(QWidget* parent = nullptr);

    // Takes the headings over; the list adds each row's delete button.
    void setRows(const std::vector<QWidget*>& headings, const QString& deleteText);
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QWidget* row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }
    QToolButton* deleteButton(int index) const { return m_deletes.at(static_cast<std::size_t>(index)); }

signals:
    void activated(int index);
    void deleteRequested(int index);
    void moved(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowOf(QObject* watched) const;
    int dropPosition(int y) const;

    QVBoxLayout* m_column;
    std::vector<QWidget*> m_rows;
    std::vector<QToolButton*> m_deletes;
    QFrame* m_dropLine;
    int m_pressedRow = -1;
    QPoint m_pressPos;
    bool m_isDragging = false;
    int m_focusAfterMove = -1;
};

} // namespace routing
