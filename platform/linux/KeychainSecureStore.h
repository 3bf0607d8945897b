#pragma once

#include "SecureStore.h"

#include <chrono>

namespace platform::linux {

// The Secret Service (GNOME Keyring, KWallet) through QtKeychain. Entries are grouped under
// the service name; the plain-file fallback of QtKeychain stays off. A call the service does not
// answer within answerTime fails (the user may be unlocking the keyring, so it is generous).
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service, std::chrono::milliseconds answerTime = std::chrono::seconds(60));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_answerTime;
};

} // namespace platform::linux
