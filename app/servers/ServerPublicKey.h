#pragma once

#include <QString>

#include <optional>

namespace servers {

// The stored form of a host key typed by the user: the key blob in standard Base64. Accepts the
// blob alone or an OpenSSH line "type base64 comment" (the blob's own type must match). Empty
// text gives empty (nothing pinned, trusted on first use); anything else that is not a key
// blob gives none.
std::optional<QString> storedServerPublicKey(const QString& typed);

} // namespace servers
