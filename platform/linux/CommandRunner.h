#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace platform::linux {

struct CommandResult {
    bool started = false;
    int exitCode = -1;
    QString output;
    QString errorOutput;
};

// Runs a program without a shell, so no argument is ever interpreted as shell syntax.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual QCoro::Task<CommandResult> run(QString program, QStringList arguments) = 0;
};

class ProcessCommandRunner final : public CommandRunner {
public:
    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override;
};

} // namespace platform::linux
