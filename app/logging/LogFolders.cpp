#include "LogFolders.h"

#include "PrivateFiles.h"

#include <QDir>

namespace logging {

LogFolders::LogFolders(QString supportDirectory) : m_support(std::move(supportDirectory)) {}

QString LogFolders::ensure(const char* name) const {
    const QString path = QDir(m_support).filePath(QString::fromLatin1(name));
    engine::makePrivateFolder(path);
    return path;
}

QString LogFolders::appLogsDirectory() const { return ensure(kAppLogs); }
QString LogFolders::tunnelLogsDirectory() const { return ensure(kTunnelLogs); }
QString LogFolders::debugLogsDirectory() const { return ensure(kDebugLogs); }

} // namespace logging
