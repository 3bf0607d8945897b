/*
 * Makes the add button and the header row that entry editors share. The caller makes the button
 * first and passes it in; with inlineAdd it is left untouched, and placing it stays with the
 * caller.
 */
#include "EntryEditorParts.h"

#include "MakeChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace routing {

QPushButton* makeEntryAddButton(QWidget* parent, const settings::AppLocalizations& texts) {
    auto* add = ui::makeChild<QPushButton>(parent, QStringLiteral("+"));
    add->setObjectName(QStringLiteral("entryAdd"));
    add->setToolTip(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    add->setFixedSize(32, 32);
    return add;
}

QLabel* addEntryHeader(QWidget& editor, QVBoxLayout& layout, QPushButton& add, const EntryEditorOptions& options) {
    if (options.inlineAdd) return nullptr;
    auto header = std::make_unique<QHBoxLayout>();
    // Stays null without the labelled option, so a caller has to test the result before setting a
    // text.
    QLabel* kindLabel = nullptr;
    if (options.labelled) {
        kindLabel = ui::makeChild<QLabel>(&editor);
        kindLabel->setProperty("kindChip", true);
        header->addWidget(kindLabel);
    }
    header->addWidget(&add);
    // Takes up the spare width, so label and button stay together at the row's start.
    header->addStretch(1);
    layout.addLayout(header.release());
    return kindLabel;
}

} // namespace routing
