// Feeds any bytes, as the file that records the system proxy for the next start's repair, to
// its reader. A state read must be kept as it is: written out and read again, it is the same.

#include "linux/SystemProxyStateFile.h"

#include "AppError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using platform::linux::SystemProxyStateFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir dir;
    static const SystemProxyStateFile input(dir.filePath(QStringLiteral("in.json")));
    static const SystemProxyStateFile copy(dir.filePath(QStringLiteral("copy.json")));
    {
        QFile file(input.path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    std::optional<platform::linux::SystemProxyState> state;
    try {
        state = input.read();
    } catch (const engine::AppError&) {
        return 0;
    }
    // The file exists, so a state or an error, never nothing.
    if (!state || state->previous.empty() || state->own.empty()) std::abort();
    copy.write(*state);
    if (copy.read() != state) std::abort();
    return 0;
}
