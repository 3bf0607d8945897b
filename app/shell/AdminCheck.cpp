#include "AdminCheck.h"

#include "WindowsHostApi.h"

#include "AppError.h"
#include "Log.h"

namespace shell {

QCoro::Task<bool> checkRunningAsAdmin(WindowsHostApi& hostApi) {
    try {
        co_return co_await hostApi.isRunningAsAdmin();
    } catch (const std::exception& e) {
        engine::logError(QStringLiteral("checkRunningAsAdmin error, taken as not elevated"), e);
    }
    co_return false;
}

} // namespace shell
