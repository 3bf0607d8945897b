/*
 * Stacks a heading, a chip list and, depending on the adder kind, a row for adding entries. The
 * field holds no names of its own and changes nothing by itself: it emits deletions, additions and
 * menu choices, and the owner answers by calling setChips() with the new list.
 */
#include "NameListField.h"

#include "EntryChipList.h"

#include "Card.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace routing {

NameListField::NameListField(const QString& title, Adder adder, const QString& fieldLabel,
                             const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_chips(ui::makeChild<EntryChipList>(this, texts)) {
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = ui::makePlainLabel(this);
    heading->setText(title);
    column->addWidget(heading);
    // A few lines of chips; a long list scrolls inside.
    m_chips->setMinimumHeight(40);
    m_chips->setMaximumHeight(120);
    column->addWidget(m_chips);
    connect(m_chips, &EntryChipList::deleteRequested, this, &NameListField::deleteRequested);
    // With no adder, m_field and m_add stay null, and field() and addButton() return null; in menu
    // mode field() alone does.
    if (adder == Adder::none) return;
    auto row = std::make_unique<QHBoxLayout>();
    m_add = ui::makeChild<QToolButton>(this);
    m_add->setObjectName(QStringLiteral("listAdd"));
    m_add->setText(QStringLiteral("+"));
    m_add->setToolTip(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    if (adder == Adder::textField) {
        m_field = ui::makeChild<QLineEdit>(this);
        m_field->setPlaceholderText(fieldLabel);
        row->addWidget(m_field, 1);
        connect(m_add, &QToolButton::clicked, this, &NameListField::addClicked);
        connect(m_field, &QLineEdit::returnPressed, this, &NameListField::addClicked);
    } else {
        connect(m_add, &QToolButton::clicked, this, [this] { openMenu(); });
    }
    row->addWidget(m_add);
    // The text field takes up the spare width; without one, the stretch keeps the button at the
    // leading edge.
    if (adder == Adder::menu) row->addStretch(1);
    column->addLayout(row.release());
}

void NameListField::setChips(QList<EntryChip> chips) { m_chips->setChips(std::move(chips)); }

// Builds a new menu at each opening, so the items reflect the owner's present state, and the menu
// deletes itself on closing. Without an items function the button does nothing.
void NameListField::openMenu() {
    if (!m_items) return;
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setObjectName(QStringLiteral("setChoices"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [label, name] : m_items()) {
        // Set names are the user's: no mnemonic, no markup.
        QString shown = label;
        // Qt reads a single & as a shortcut mark, so "R&D" is passed as "R&&D" and appears as
        // "R&D". The emitted name keeps its original form.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The name is copied into the handler because the list of pairs is gone by the time an
        // item is chosen.
        menu->addAction(shown, this, [this, name = name] { emit chosen(name); });
    }
    ui::popupMenuBelow(*menu, *m_add);
}

} // namespace routing
