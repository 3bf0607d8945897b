#include "NativeCoreLibrary.h"

#include "AppError.h"
#include "CoreLibraryAbi.h"
#include "CoreLibraryPath.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace core {
namespace {

using engine::testing::errorTextOf;

TEST(CoreLibraryPath, FollowsThePluginPackageLayoutBesideTheProgram) {
    EXPECT_EQ(coreLibraryPathIn(QStringLiteral("/opt/ombrix")),
              QStringLiteral("/opt/ombrix/data/app_assets/packages/yx_windows/assets/libx.so"));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    EXPECT_EQ(apiLibraryPath(), coreLibraryPathIn(program));
}

TEST(NativeCoreLibrary, ExportsAreFoundByNameAndAMissingOneFailsAlone) {
    NativeCoreLibraryLoader loader(QStringLiteral(DEVCORE_LIBRARY_PATH));
    const auto library = loader.load();
    for (const char* name : {kStartApiServerExport, kGenerateTlsExport, kFreeStringExport, kFreeBytesExport,
                             kStartExport, kStopExport})
        EXPECT_NE(library->symbol(name), nullptr) << name;
    const QString error = errorTextOf([&] { library->symbol("StartTunnel"); });
    EXPECT_TRUE(error.contains(QStringLiteral("StartTunnel"))) << error.toStdString();
    EXPECT_NE(library->symbol(kStopExport), nullptr);

    // Opening it again yields the same module.
    EXPECT_EQ(loader.load()->symbol(kStartExport), library->symbol(kStartExport));
}

TEST(NativeCoreLibrary, MissingFileFailsWithTheLoaderText) {
    const QString error = errorTextOf([] { NativeCoreLibraryLoader(QStringLiteral("/nonexistent/libx.so")).load(); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("/nonexistent/libx.so"))) << error.toStdString();
}

} // namespace
} // namespace core
