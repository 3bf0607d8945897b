/*
 * Runs storedServerPublicKey over typed host keys. An accepted key comes back as bare Base64,
 * without type prefix, comment or outer whitespace.
 */
#include "ServerPublicKey.h"

#include <gtest/gtest.h>

using servers::storedServerPublicKey;

namespace {

// A real Ed25519 blob: length 11, "ssh-ed25519", length 32, the key.
const QString kEd25519 = "AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl";

TEST(ServerPublicKey, TypedKeysAndTheirStoredForm) {
    // Blank input is an accepted empty value; nullopt is for refused text, such as a type that
    // differs from the blob's or a key one character short.
    struct Case {
        QString typed;
        std::optional<QString> stored;
    } cases[] = {
        {"", QString()},
        {"   ", QString()},
        {kEd25519, kEd25519},
        {"  " + kEd25519 + "\n", kEd25519},
        {"ssh-ed25519 " + kEd25519 + " root@box", kEd25519},
        {"ssh-ed25519\t" + kEd25519, kEd25519},
        {"ssh-rsa " + kEd25519 + " wrong type", std::nullopt},
        {"not base64 at all!", std::nullopt},
        {kEd25519.left(kEd25519.size() - 1), std::nullopt},
        {"aGVsbG8gd29ybGQ=", std::nullopt},  // Base64, but not a key blob
    };
    for (const auto& c : cases) EXPECT_EQ(storedServerPublicKey(c.typed), c.stored) << c.typed.toStdString();
}

} // namespace
