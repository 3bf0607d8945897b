/*
 * Waits for whichever comes first, the process finishing, failing to start or running out of time,
 * and turns that outcome into a CommandResult. Failures are reported in the result, not thrown.
 */
#include "linux/CommandRunner.h"

#include "SharedPromise.h"

#include <QProcess>
#include <QTimer>

namespace platform::linux {
namespace {

constexpr int kTimeoutMs = 10'000;

enum class Outcome { finished, failedToStart, timedOut };

} // namespace

QCoro::Task<CommandResult> ProcessCommandRunner::run(QString program, QStringList arguments) {
    QProcess process;
    engine::SharedPromise<Outcome> outcome;
    // Declared last, so it is destroyed first and takes the connections with it before outcome and
    // process go.
    QTimer timer;
    timer.setSingleShot(true);
    // Plain connections: the process's start and state signals are private and cannot be awaited safely.
    QObject::connect(&process, &QProcess::finished, &timer, [&] { outcome.setValue(Outcome::finished); });
    QObject::connect(&process, &QProcess::errorOccurred, &timer, [&](QProcess::ProcessError error) {
        // Other errors are passed over here; a crash, for one, is also followed by finished.
        if (error == QProcess::FailedToStart) outcome.setValue(Outcome::failedToStart);
    });
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { outcome.setValue(Outcome::timedOut); });
    process.setProgram(program);
    process.setArguments(arguments);
    timer.start(kTimeoutMs);
    process.start();

    const Outcome how = co_await outcome.wait();
    CommandResult result;
    result.started = how != Outcome::failedToStart;
    if (how == Outcome::timedOut) {
        // Killing the process emits finished, which would otherwise set the outcome a second time.
        QObject::disconnect(&process, nullptr, &timer, nullptr);
        process.kill();
        process.waitForFinished(1000);
        result.errorOutput = QStringLiteral("timed out");
        co_return result;
    }
    if (how == Outcome::finished) {
        // After a crash exitCode() has no meaning, so -1 stands for it.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.output = QString::fromUtf8(process.readAllStandardOutput());
        result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    }
    co_return result;
}

} // namespace platform::linux
