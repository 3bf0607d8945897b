/*
 * Puts a title button above a body widget and shows or hides that body. A click only emits toggled
 * and changes nothing here; whoever listens decides and calls setExpanded, which keeps body and
 * arrow in step.
 */
#include "CollapsibleSection.h"

#include "MakeChild.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace routing {

CollapsibleSection::CollapsibleSection(QWidget* body, QWidget* parent) : QWidget(parent), m_body(body) {
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_title = ui::makeChild<QToolButton>(this);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setProperty("flat", true);
    m_title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_title->setArrowType(Qt::RightArrow);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_title, &QToolButton::clicked, this, &CollapsibleSection::toggled);
    column->addWidget(m_title);
    // The section takes over the body as its child; it starts closed, matching the right arrow set
    // above.
    body->setParent(this);
    body->hide();
    column->addWidget(body);
    setLayout(column.release());
}

void CollapsibleSection::setTitle(const QString& title) { m_title->setText(title); }

void CollapsibleSection::setExpanded(bool expanded) {
    m_body->setVisible(expanded);
    m_title->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

// Asks for the body's own hidden flag, because isVisible() would also be false for an open section
// inside a hidden parent.
bool CollapsibleSection::isExpanded() const { return !m_body->isHidden(); }

void CollapsibleSection::setFilled(bool filled) {
    m_filled = filled;
    // Starts from the section's palette, not the title's, so the normal colour can be restored
    // after a filled state.
    QPalette colours = palette();
    const QPalette::ColorRole role = filled ? QPalette::Highlight : QPalette::WindowText;
    colours.setColor(QPalette::ButtonText, colours.color(role));
    m_title->setPalette(colours);
    QFont font = m_title->font();
    font.setWeight(filled ? QFont::DemiBold : QFont::Normal);
    m_title->setFont(font);
}

} // namespace routing
