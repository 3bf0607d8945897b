#pragma once

#include <QString>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// Whether clipboard text is taken as a subscription link: past a byte-order mark and leading
// blanks it begins with "http", in that case exactly; anything else goes to the core's decoder.
bool isSubscriptionText(const QString& text);

// The link to store for what the user gave: trimmed, its first line, without a byte-order mark;
// none unless that is an http or https URL with a host. The core fetches what is stored, so
// nothing else (files, other schemes, several lines) gets that far.
std::optional<QString> cleanSubscriptionLink(const QString& text);

// "Invalid subscription address", in the language given.
QString invalidSubscriptionAddressText(const settings::AppLocalizations& texts);

} // namespace nodes
