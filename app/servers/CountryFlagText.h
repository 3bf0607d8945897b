#pragma once

#include <QString>

#include <optional>

namespace servers {

// The flag emoji of a two-letter country code (its regional-indicator pair, in either case);
// empty for none or for anything that is not two ASCII letters.
QString countryFlagEmoji(const std::optional<QString>& countryCode);

} // namespace servers
