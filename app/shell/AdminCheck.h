#pragma once

#include <QCoroTask>

namespace shell {

class WindowsHostApi;

// Whether the process runs elevated. A check that fails (no host, an error, a null answer)
// counts as not elevated and is logged, so start-up goes on.
QCoro::Task<bool> checkRunningAsAdmin(WindowsHostApi& hostApi);

} // namespace shell
