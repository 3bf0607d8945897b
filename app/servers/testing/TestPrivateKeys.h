#pragma once

#include <QString>

namespace servers::testing {

// Private keys made for the tests alone, one of each form the core reads; they open nothing.
struct TestPrivateKeys {
    QString openSsh;        // ed25519, OpenSSH block
    QString ecPem;          // SEC 1, PEM
    QString pkcs8;          // PKCS#8, PEM
    QString encryptedPem;   // SEC 1, PEM with its cipher in headers (passphrase "passw0rd")
};
const TestPrivateKeys& testPrivateKeys();

} // namespace servers::testing
