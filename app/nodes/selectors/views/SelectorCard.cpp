/*
 * Builds a card around one selector's editor and keeps a delete button floating in the top right
 * corner. The card and its editor share the same SelectorEdits, so both follow one configuration.
 * A click on the button goes out as deleteRequested with the selector's name, and whoever listens
 * decides what happens.
 */
#include "SelectorCard.h"

#include "NodeViewIcons.h"
#include "SelectorEdits.h"

#include "MakeChild.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace nodes {
namespace {

constexpr int kCornerGap = 8;

} // namespace

SelectorCard::SelectorCard(std::shared_ptr<SelectorEdits> edits, SelectorEditorServices services,
                           const settings::AppLocalizations& texts, QWidget* parent)
    : ui::Card(parent), m_edits(std::move(edits)) {
    setObjectName(QStringLiteral("selectorCard"));
    QFont bold = titleLabel()->font();
    bold.setBold(true);
    titleLabel()->setFont(bold);
    titleLabel()->setText(m_edits->name()); // outside text; the label is plain
    // The name keeps clear of the delete button.
    titleLabel()->setContentsMargins(0, 0, 36, 0);
    m_editor = ui::makeChild<SelectorEditor>(this, m_edits, services, texts);
    body()->addWidget(m_editor);
    // A direct child that is put in no layout, so resizeEvent has to place it.
    m_delete = ui::makeChild<QToolButton>(this);
    m_delete->setObjectName(QStringLiteral("selectorDelete"));
    m_delete->setProperty("flat", true);
    m_delete->setIcon(nodeViewIcon(QStringLiteral("delete"), palette().color(QPalette::Text)));
    connect(m_delete, &QToolButton::clicked, this, [this] { emit deleteRequested(m_edits->name()); });
    retranslate(texts);
}

void SelectorCard::retranslate(const settings::AppLocalizations& texts) {
    m_delete->setToolTip(texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    m_editor->retranslate(texts);
}

void SelectorCard::resizeEvent(QResizeEvent* event) {
    ui::Card::resizeEvent(event);
    m_delete->adjustSize();
    // On a card 300 wide, a button 24 wide lands at x = 300 - 24 - 8 = 268. Its size is adjusted
    // first because x depends on it.
    m_delete->move(width() - m_delete->width() - kCornerGap, kCornerGap);
    m_delete->raise();
}

} // namespace nodes
