#include "DatabaseEnvironment.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

TEST(StandardEnvironment, KeepsEveryPathBelowTheFolderPassedIn) {
    QTemporaryDir dir;
    const DatabaseEnvironment env = standardEnvironment(dir.path());
    const QString root = QDir::cleanPath(dir.path()) + QLatin1Char('/');
    const std::pair<const char*, QString> paths[] = {{"cache", env.cacheDirectory()},
                                                     {"geosite", env.geositeSimplifiedPath()},
                                                     {"geoip", env.geoIpSimplifiedPath()}};
    for (const auto& [name, path] : paths) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QDir::cleanPath(path).startsWith(root)) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(env.cacheDirectory()).isDir());
}

TEST(StandardEnvironment, ACacheFolderThatCannotBeMadeThrows) {
    QTemporaryDir dir;
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("cache")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        standardEnvironment(dir.path()).cacheDirectory();
        FAIL() << "no error";
    } catch (const engine::AppError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Unable to get application cache directory"));
    }
}

} // namespace
