#pragma once

#include <string>

namespace devcore {

// An SSH public-key blob's fingerprint as OpenSSH prints it: "SHA256:" and the unpadded Base64
// of the blob's SHA-256.
std::string hostKeyFingerprint(const std::string& blob);

} // namespace devcore
