#pragma once

#include "AppLocalizations.h"

class QBoxLayout;
class QPushButton;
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

} // namespace routing
