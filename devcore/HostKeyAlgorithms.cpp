#include "HostKeyAlgorithms.h"

#include <stdexcept>

namespace devcore {

std::string hostKeyAlgorithmsFor(const std::string& blob) {
    // The blob starts with its key type as an SSH string: a 32-bit big-endian length, then text.
    if (blob.size() < 4) throw std::invalid_argument("invalid pinned host key");
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(blob[i]);
    if (length == 0 || length > blob.size() - 4) throw std::invalid_argument("invalid pinned host key");
    const std::string type = blob.substr(4, length);
    // An RSA key signs with SHA-2 only; plain ssh-rsa (SHA-1) stays off.
    if (type == "ssh-rsa") return "rsa-sha2-512,rsa-sha2-256";
    if (type == "ssh-ed25519" || type == "ecdsa-sha2-nistp256" || type == "ecdsa-sha2-nistp384" ||
        type == "ecdsa-sha2-nistp521")
        return type;
    throw std::invalid_argument("unsupported pinned host key type");
}

} // namespace devcore
