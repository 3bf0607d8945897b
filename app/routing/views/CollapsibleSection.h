#pragma once

#include <QWidget>

class QToolButton;

namespace routing {

// A titled section that opens and closes on a tap of its title. Its body stays alive while
// closed, so typed text and loaded lists survive; a filled section shows its title in the
// primary colour.
class CollapsibleSection final : public QWidget {
    Q_OBJECT
public:
    CollapsibleSection(QWidget* body, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setExpanded(bool expanded);
    void setFilled(bool filled);
    bool isExpanded() const;
    bool isFilled() const { return m_filled; }
    QToolButton* titleButton() const { return m_title; }
    QWidget* body() const { return m_body; }

signals:
    void toggled();

private:
    QToolButton* m_title;
    QWidget* m_body;
    bool m_filled = false;
};

} // namespace routing
