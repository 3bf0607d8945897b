#pragma once

#include <QString>

namespace nodes {

// A name from outside as the text of a menu item or button: shown as it stands, its "&" not
// taken for a shortcut mark.
QString menuText(const QString& name);

} // namespace nodes
