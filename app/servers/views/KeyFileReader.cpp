#include "KeyFileReader.h"

#include "ServerFormChecks.h"

#include "FilePicker.h"
#include "Log.h"

#include <QFile>

namespace servers {

QCoro::Task<std::optional<QString>> pickKeyFileText(platform::FilePicker& picker) {
    const std::optional<QString> path = co_await picker.pickFile();
    if (!path) co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        engine::logDebug(QStringLiteral("read key file error: ") + file.errorString());
        co_return std::nullopt;
    }
    co_return strictUtf8(file.readAll());
}

} // namespace servers
