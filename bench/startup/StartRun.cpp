/*
 * Launches the program in a given home and times it by reading its stderr until a line reports a
 * painted table with enough rows. The clock, the byte buffer and the process all live inside one
 * call, so calls share only the compiled pattern. Whether or not a mark was found, the process is
 * ended before the call returns.
 */
#include "StartRun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>

namespace bench {
namespace {

// Counted from just before the launch and checked between reads, so the wait can run over by about
// one 100 ms poll.
constexpr int kMarkWaitMs = 30000;
constexpr int kEndWaitMs = 10000;

// Starts from the caller's environment and replaces the entries below. The config and runtime
// paths must match the folder names that PrivateHome creates.
QProcessEnvironment environmentFor(const PrivateHome& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.dataHome());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.cacheHome());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("OMBRIX_MARK_FIRST_PAINT"), QStringLiteral("1"));
    return environment;
}

// Ends the program and waits, so no two starts overlap.
void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(kEndWaitMs)) {
        std::fputs("the program did not end on SIGTERM; killed\n", stderr);
        process.kill();
        // Waits again after the kill, so that the process is gone before its QProcess is
        // destroyed.
        process.waitForFinished(kEndWaitMs);
    }
}

} // namespace

std::optional<StartTime> startOnce(const QString& program, const PrivateHome& home, int rows) {
    static const QRegularExpression mark(QStringLiteral("Nodes page painted: (-?\\d+) ms after process start, (\\d+) rows"));
    QProcess process;
    process.setProcessEnvironment(environmentFor(home));
    process.setStandardOutputFile(QProcess::nullDevice());
    // The marks come on stderr, and the waits below follow the read channel.
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    std::optional<StartTime> result;
    QByteArray pending;
    while (!result && clock.elapsed() < kMarkWaitMs && process.state() != QProcess::NotRunning) {
        // False means no new output within 100 ms or an ended process; the loop condition then
        // tells which.
        if (!process.waitForReadyRead(100)) continue;
        pending += process.readAllStandardError();
        qsizetype newline = 0;
        // A read may stop in the middle of a line. Only text up to a newline is taken, and the
        // tail stays in pending until the next read completes it.
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(newline));
            pending.remove(0, newline + 1);
            const QRegularExpressionMatch found = mark.match(line);
            if (!found.hasMatch()) continue;
            const int painted = found.captured(2).toInt();
            // An earlier paint with too few rows does not count: with rows at 20000, a mark for 0
            // rows is passed over and the wait goes on.
            if (rows > 0 && painted < rows) continue;
            result = StartTime{static_cast<double>(clock.nsecsElapsed()) / 1e9, found.captured(1).toLongLong(), painted};
            break;
        }
    }
    // Must come before the report below, since an exit code means something only once the process
    // has finished.
    end(process);
    if (!result)
        std::fprintf(stderr, "no mark for %d rows (exit %d, %s); the program's last output:\n%s\n", rows, process.exitCode(),
                     qPrintable(process.errorString()), (pending + process.readAllStandardError()).constData());
    return result;
}

} // namespace bench
