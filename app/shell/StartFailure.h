#pragma once

#include "AppError.h"
#include "AppLocalizations.h"

#include <QString>

#include <optional>

namespace shell {

// The start's steps that end it when they fail.
enum class StartStep { settingsStore, supportFolder, database, window, other };

// The step's name in the log ("initDatabase").
QString startStepName(StartStep step);

// A step's own explanation, in both languages, where it knows more than the table of reasons
// (a damaged profile names its file).
struct StartAdvice {
    QString zh;
    QString en;
    bool operator==(const StartAdvice&) const = default;
};

// Thrown by a step that explains its failure itself; the text is the raw reason.
class ExplainedStartError : public engine::AppError {
public:
    ExplainedStartError(const QString& reason, StartAdvice advice);
    const StartAdvice& advice() const { return m_advice; }

private:
    StartAdvice m_advice;
};

// What a later start that could not hand over to the running program tells its user, who may
// have clicked a link in a browser and sees no terminal.
StartAdvice linkTooLongAdvice();
StartAdvice runningInstanceSilentAdvice();

// The step that ended the start, and why.
struct StartFailure {
    StartStep step = StartStep::other;
    QString reason;
    std::optional<StartAdvice> advice;
    bool operator==(const StartFailure&) const = default;
};

// Thrown by the start with the failed step; its text is the log's ("initDatabase failed: ...").
class StartStepError : public engine::AppError {
public:
    explicit StartStepError(StartFailure failure);
    const StartFailure& failure() const { return m_failure; }

private:
    StartFailure m_failure;
};

// What the box of a failed start says: that Ombrix could not start, then what failed in the
// user's words with what to do, and the step and its raw reason on a details line.
struct StartFailureBox {
    QString heading;
    QString message;
    bool operator==(const StartFailureBox&) const = default;
};

StartFailureBox startFailureBox(const settings::AppLocalizations& texts, const StartFailure& failure);

} // namespace shell
