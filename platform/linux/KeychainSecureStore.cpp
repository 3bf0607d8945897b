/*
 * Runs each secret operation as a QtKeychain job that a coroutine awaits under a time limit. The
 * three public methods build their job, pass it to runJob through a base-class pointer, and then
 * sort the outcome: no answer, a missing entry, another error, or success. Failures leave as
 * AppError exceptions. The calls share only the service name and the time limit.
 */
#include "linux/KeychainSecureStore.h"

#include "AppError.h"
#include "SharedPromise.h"

#include <qt6keychain/keychain.h>

#include <QTimer>

#include <memory>

namespace platform::linux {

namespace {
// Runs one job to its end, or gives up once answerTime has passed: a secret service that never
// answers (a bus that takes the call and stays silent) must not hold what waits on it. A job given
// up on goes once it ends by itself.
QCoro::Task<bool> runJob(std::unique_ptr<QKeychain::Job>& job, std::chrono::milliseconds answerTime) {
    // By default a job deletes itself after finishing. Here the unique_ptr owns it, and the caller
    // still reads its error and text afterwards.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    auto done = std::make_shared<engine::SharedPromise<>>();
    // The job and the timer both call this, and the first one settles the promise. The captured
    // shared_ptr keeps the promise alive for a job that ends after this coroutine is gone.
    const auto end = [done] {
        if (!done->isReady()) done->setValue();
    };
    QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), end);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, end);
    job->start();
    timer.start(answerTime);
    co_await done->wait();
    // A single-shot timer is inactive once it has fired, so an active one means the job ended
    // first, even when it ended inside start().
    if (timer.isActive()) co_return true;
    // The caller's pointer is null from here on, so after false it must not touch the job.
    QKeychain::Job* left = job.release();
    QObject::connect(left, &QKeychain::Job::finished, left, &QObject::deleteLater);
    co_return false;
}

engine::AppError failure(const QKeychain::Job& job, const QString& operation) {
    if (job.error() == QKeychain::NoBackendAvailable)
        return engine::AppError(QStringLiteral("No secret service is available (%1): %2").arg(operation, job.errorString()));
    return engine::AppError(QStringLiteral("The secret service could not %1: %2").arg(operation, job.errorString()),
                            static_cast<int>(job.error()));
}

// Whole seconds are cut, not rounded: 1500 ms reads as 1 s.
engine::AppError noAnswer(const QString& operation, std::chrono::milliseconds answerTime) {
    return engine::AppError(QStringLiteral("The secret service did not answer within %1 s (%2)")
                                .arg(std::chrono::duration_cast<std::chrono::seconds>(answerTime).count())
                                .arg(operation));
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds answerTime)
    : m_service(std::move(service)), m_answerTime(answerTime) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto reading = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    reading->setKey(key);
    // runJob needs a pointer to the base class, which has no textData(), so the typed pointer is
    // kept beside it. It is usable only while job owns the object.
    QKeychain::ReadPasswordJob* reader = reading.get();
    std::unique_ptr<QKeychain::Job> job = std::move(reading);
    const QString operation = QStringLiteral("read a secret");
    if (!co_await runJob(job, m_answerTime)) throw noAnswer(operation, m_answerTime);
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) throw failure(*job, operation);
    co_return reader->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    auto writing = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    writing->setKey(key);
    writing->setTextData(value);
    std::unique_ptr<QKeychain::Job> job = std::move(writing);
    const QString operation = QStringLiteral("store a secret");
    if (!co_await runJob(job, m_answerTime)) throw noAnswer(operation, m_answerTime);
    if (job->error() != QKeychain::NoError) throw failure(*job, operation);
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    auto removing = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    removing->setKey(key);
    std::unique_ptr<QKeychain::Job> job = std::move(removing);
    const QString operation = QStringLiteral("delete a secret");
    if (!co_await runJob(job, m_answerTime)) throw noAnswer(operation, m_answerTime);
    // Deleting an entry that does not exist counts as done, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) throw failure(*job, operation);
}

} // namespace platform::linux
