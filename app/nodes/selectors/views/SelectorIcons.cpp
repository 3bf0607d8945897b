#include "SelectorIcons.h"

#include "NodeViewIcons.h"

// A static library's resources are linked in only when something refers to them; the macro
// declares a global function, so it stands outside every namespace.
static void initSelectorIcons() { Q_INIT_RESOURCE(selector_icons); }

namespace nodes {

QIcon selectorIcon(const QString& name, const QColor& color) {
    static const bool loaded = (initSelectorIcons(), true);
    (void)loaded;
    return nodeViewIcon(name, color);
}

} // namespace nodes
