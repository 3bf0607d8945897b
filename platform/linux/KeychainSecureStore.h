#pragma once

#include "SecureStore.h"

namespace platform::linux {

// The Secret Service (GNOME Keyring, KWallet) through QtKeychain. Entries are grouped under
// the service name; the plain-file fallback of QtKeychain stays off.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

} // namespace platform::linux
