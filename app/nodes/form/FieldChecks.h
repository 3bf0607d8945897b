#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// The all-zero UUID, or 36 characters whose lower-case form is 8-4-4-4-12 hexadecimal digits
// with the third group starting with 0 to 8. Upper-case digits pass.
bool isValidUuid(const QString& text);
// The message of the UUID field of VMess and VLESS, or none when the text passes.
std::optional<QString> uuidError(const QString& text, const settings::AppLocalizations& texts);

// An even number of hexadecimal digits, either case.
bool isHexText(const QString& text);

// A comma list whose every piece is exactly "http/1.1", "h2" or "h3"; none otherwise.
std::optional<QStringList> nextProtocolsOf(const QString& text);

} // namespace nodes
