/*
 * Hashes the raw key blob with SHA-256 and turns the digest into the text form in which keys are
 * compared by eye.
 */
#include "HostKeyFingerprint.h"

#include <openssl/evp.h>

#include <array>

namespace devcore {

std::string hostKeyFingerprint(const std::string& blob) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(blob.data(), blob.size(), digest.data(), &length, EVP_sha256(), nullptr);
    std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> text{};
    const int written = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(length));
    std::string base64(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(written));
    // A 32-byte digest encodes to 44 characters, the last one a '=', so 43 remain.
    base64.erase(base64.find_last_not_of('=') + 1);
    return "SHA256:" + base64;
}

} // namespace devcore
