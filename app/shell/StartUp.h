#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace engine {
class Clock;
}

namespace shell {

class StartUpServices;
struct StartFailureBox;

// The ordered start of the application: back-end client, settings, logging, support folder,
// secure-store options, then database, window and elevation check together, core files (not
// awaited), subscription auto-updater, core controller, API client (not awaited), shutdown
// handler, and last the "App start time: " line. A failing back-end client, logging set-up
// or elevation check does not stop it (the account feature stays off, file logging is off,
// the process counts as not elevated); any other failing step ends it with a StartStepError
// that names the step.
QCoro::Task<> startUp(StartUpServices& services, const engine::Clock& clock);

// The application's entry: start-up, then the root view. A failed start-up is shown to the
// user, in the interface's language, and answers exit code 1; otherwise 0.
QCoro::Task<int> appMain(StartUpServices& services, const engine::Clock& clock, std::function<void()> runRoot,
                         std::function<void(const StartFailureBox& box)> showStartFailure);

// "App start time: " with the whole seconds (truncated) and "s".
QString appStartTimeLine(qint64 elapsedMilliseconds);

// The console line of a push message that arrives while no view handles it.
QString backgroundMessageLine(const QString* messageId);

} // namespace shell
