#pragma once

#include "AppLocalizations.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace routing {

// How an entry editor is laid out: `labelled` puts the kind label in front of the header's add
// button; `inlineAdd` drops the header and puts the add button after the entries.
struct EntryEditorOptions {
    bool labelled = false;
    bool inlineAdd = false;
};

// The add button of an entry editor, named "entryAdd" for tests.
QPushButton* makeEntryAddButton(QWidget* parent, const settings::AppLocalizations& texts);

// The editor's top row, unless its add button goes inline: the kind label when labelled, then
// the add button. Gives the kind label, or null.
QLabel* addEntryHeader(QWidget& editor, QVBoxLayout& layout, QPushButton& add, const EntryEditorOptions& options);

} // namespace routing
