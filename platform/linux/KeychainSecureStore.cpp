#include "linux/KeychainSecureStore.h"

#include "AppError.h"
#include "SharedPromise.h"

#include <qt6keychain/keychain.h>

namespace platform::linux {

namespace {
// Runs one job to its end; the job stays owned by the caller's frame.
QCoro::Task<> runJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    engine::SharedPromise<> done;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&done](QKeychain::Job*) { done.setValue(); });
    job.start();
    co_await done.wait();
}

engine::AppError failure(const QKeychain::Job& job, const QString& operation) {
    if (job.error() == QKeychain::NoBackendAvailable)
        return engine::AppError(QStringLiteral("No secret service is available (%1): %2").arg(operation, job.errorString()));
    return engine::AppError(QStringLiteral("The secret service could not %1: %2").arg(operation, job.errorString()),
                            static_cast<int>(job.error()));
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await runJob(job);
    if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job.error() != QKeychain::NoError) throw failure(job, QStringLiteral("read a secret"));
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError) throw failure(job, QStringLiteral("store a secret"));
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw failure(job, QStringLiteral("delete a secret"));
}

} // namespace platform::linux
