#pragma once

#include "AppError.h"
#include "AppLocalizations.h"

#include <chrono>

namespace shell {

// The text an account error is shown with: ours in the current language where we know the
// cause, else the back end's own.
QString accountErrorText(const engine::AppError& error, const settings::AppLocalizations& texts);

// Says that this installation has no back end for sign-in.
QString signInUnavailableText(const settings::AppLocalizations& texts);

// How long the account pages show a message.
inline constexpr std::chrono::seconds kAccountMessageTime{4};

} // namespace shell
