#pragma once

#include "SelectorEditor.h"

namespace db {
class AppDatabase;
} // namespace db

namespace shell {

// What the proxy selector's editor of the automatic mode works with; all of it outlives the page.
struct ProxySelectorEditing {
    db::AppDatabase& database; // where the editor's changes are stored
    nodes::SelectorEditorServices editor;
};

} // namespace shell
