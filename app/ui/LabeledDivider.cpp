#include "LabeledDivider.h"

#include "Card.h"
#include "MakeChild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace ui {

namespace {
QFrame* makeLine(QWidget* parent) {
    auto* line = makeChild<QFrame>(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}
} // namespace

LabeledDivider::LabeledDivider(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("labeledDivider"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    row->addWidget(makeLine(this), 1);
    m_text = makePlainLabel(this, QStringLiteral("dividerText"));
    m_text->setWordWrap(false);
    m_text->setProperty("hint", true);
    m_text->setText(text);
    row->addWidget(m_text);
    row->addWidget(makeLine(this), 1);
    setLayout(row.release());
}

void LabeledDivider::setText(const QString& text) { m_text->setText(text); }

QString LabeledDivider::text() const { return m_text->text(); }

} // namespace ui
