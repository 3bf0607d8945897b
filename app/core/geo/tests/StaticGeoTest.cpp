#include "GeoPaths.h"
#include "StaticGeo.h"
#include "TaskFailure.h"
#include "ZipWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;
using namespace core::testing;

TEST(StaticGeo, WritesTheBuiltInFilesOverThePresentOnes) {
    QTemporaryDir assets;
    QTemporaryDir support;
    writeFile(QDir(assets.path()).filePath("assets/geo/simplified_geosite.dat"), "built-in site");
    writeFile(QDir(assets.path()).filePath("assets/geo/simplified_geoip.dat"), "built-in ip");
    writeFile(geositeSimplifiedPath(support.path()), "old");

    EXPECT_EQ(failureOf(writeStaticGeo(assets.path(), support.path())), std::nullopt);

    EXPECT_EQ(fileBytes(geositeSimplifiedPath(support.path())), "built-in site");
    EXPECT_EQ(fileBytes(geoIpSimplifiedPath(support.path())), "built-in ip");
}

TEST(StaticGeo, MissingAssetFails) {
    QTemporaryDir assets;
    QTemporaryDir support;

    EXPECT_TRUE(failureOf(writeStaticGeo(assets.path(), support.path())).has_value());
    EXPECT_FALSE(QFileInfo::exists(geositeSimplifiedPath(support.path())));
}
