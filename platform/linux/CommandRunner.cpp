#include "linux/CommandRunner.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QProcess>

namespace platform::linux {

QCoro::Task<CommandResult> ProcessCommandRunner::run(QString program, QStringList arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    CommandResult result;
    // Wait for the start to succeed or fail: a program that cannot be run never says "started".
    while (process.state() == QProcess::Starting) {
        if (!co_await qCoro(&process, &QProcess::stateChanged, std::chrono::seconds(10))) break;
    }
    result.started = process.state() == QProcess::Running ||
                     (process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart);
    if (!result.started) co_return result;
    if (!co_await qCoro(process).waitForFinished(std::chrono::seconds(10))) {
        process.kill();
        process.waitForFinished(1000);
        result.errorOutput = QStringLiteral("timed out");
        co_return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    co_return result;
}

} // namespace platform::linux
