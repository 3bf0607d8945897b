/*
 * Checks that writing the built-in geo files copies both from an assets directory into the support
 * directory, replaces what is there and fails when an asset is missing.
 */
#include "FileMode.h"
#include "GeoPaths.h"
#include "StaticGeo.h"
#include "TaskFailure.h"
#include "ZipWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;
using namespace core::testing;

// The present one was left readable by others; both copies end the user's alone.
TEST(StaticGeo, WritesTheBuiltInFilesOverThePresentOnes) {
    QTemporaryDir assets;
    QTemporaryDir support;
    writeFile(QDir(assets.path()).filePath("assets/geo/simplified_geosite.dat"), "built-in site");
    writeFile(QDir(assets.path()).filePath("assets/geo/simplified_geoip.dat"), "built-in ip");
    writeFile(geositeSimplifiedPath(support.path()), "old");
    // The mode is widened on purpose: writing into the existing file without setting its mode
    // would leave it at 0644, not the expected 0600.
    ASSERT_TRUE(engine::testing::setFileMode(geositeSimplifiedPath(support.path()), 0644));

    EXPECT_EQ(failureOf(writeStaticGeo(assets.path(), support.path())), std::nullopt);

    EXPECT_EQ(fileBytes(geositeSimplifiedPath(support.path())), "built-in site");
    EXPECT_EQ(fileBytes(geoIpSimplifiedPath(support.path())), "built-in ip");
    EXPECT_EQ(engine::testing::fileMode(geositeSimplifiedPath(support.path())), 0600);
    EXPECT_EQ(engine::testing::fileMode(geoIpSimplifiedPath(support.path())), 0600);
}

TEST(StaticGeo, MissingAssetFails) {
    QTemporaryDir assets;
    QTemporaryDir support;

    EXPECT_TRUE(failureOf(writeStaticGeo(assets.path(), support.path())).has_value());
    // A failed write must not leave a file that looks usable.
    EXPECT_FALSE(QFileInfo::exists(geositeSimplifiedPath(support.path())));
}
