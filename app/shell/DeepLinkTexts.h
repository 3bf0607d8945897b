#pragma once

#include "DeepLink.h"

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace shell {

// What the user reads when a link was not used.
QString linkRefusedText(LinkRefusal why, const settings::AppLocalizations& texts);

} // namespace shell
