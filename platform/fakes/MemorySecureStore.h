#pragma once

#include "SecureStore.h"

#include "AppError.h"

#include <QMap>
#include <QStringList>

namespace platform::fakes {

// Keeps secrets in memory. With unavailable set, every call fails as a machine without a
// secret service does, and nothing is kept.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        calls.append(QStringLiteral("read ") + key);
        failIfUnavailable();
        if (!entries.contains(key)) co_return std::nullopt;
        co_return QString(entries.value(key));
    }
    QCoro::Task<> write(QString key, QString value) override {
        calls.append(QStringLiteral("write ") + key);
        failIfUnavailable();
        entries.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        calls.append(QStringLiteral("remove ") + key);
        failIfUnavailable();
        entries.remove(key);
        co_return;
    }

    QMap<QString, QString> entries;
    QStringList calls;
    bool unavailable = false;

private:
    void failIfUnavailable() const {
        if (unavailable) throw engine::AppError(QStringLiteral("No secret service is available"));
    }
};

} // namespace platform::fakes
