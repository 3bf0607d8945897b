#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace platform {

// Secrets kept by the desktop's secret service, by key. Without a secret service every
// operation throws engine::AppError with a clear text and nothing is kept anywhere else.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // None when nothing is stored under the key.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Replaces what the key held.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace platform
