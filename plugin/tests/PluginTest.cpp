#include "PlatformVersionText.h"
#include "VersionProbe.h"
#include "YxWindowsPluginCApi.h"

#include "RunTask.h"

#include "AppError.h"
#include "channels/InProcessMessenger.h"
#include "channels/MethodChannel.h"
#include "plugins/DesktopPluginRegistrar.h"

#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <tuple>

using namespace engine::channels;
using engine::plugins::EnginePlugins;

namespace {

// Answers as VerifyVersionInfoW does for a system of this version: major, then minor, then
// service pack, each compared only when the ones before are equal.
class FakeWindows final : public yx_windows::VersionProbe {
public:
    FakeWindows(int major, int minor, int servicePack = 0) : m_version(major, minor, servicePack) {}
    bool isWindowsAtLeast(int major, int minor, int servicePackMajor) const override {
        return m_version >= std::tuple(major, minor, servicePackMajor);
    }
    std::optional<QString> kernelRelease() const override { return std::nullopt; }

private:
    std::tuple<int, int, int> m_version;
};

class FakeLinux final : public yx_windows::VersionProbe {
public:
    bool isWindowsAtLeast(int, int, int) const override { return true; }
    std::optional<QString> kernelRelease() const override { return QStringLiteral("6.1.0-13-amd64"); }
};

TEST(PlatformVersionText, NamesTheWindowsReleaseFromTheVersionTests) {
    struct Case {
        int major, minor;
        const char* expected;
    };
    for (const Case& c : {Case{10, 0, "Windows 10+"}, Case{6, 3, "Windows 8"}, Case{6, 2, "Windows 8"},
                          Case{6, 1, "Windows 7"}, Case{6, 0, "Windows "}}) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        EXPECT_EQ(yx_windows::PlatformVersionText::of(FakeWindows(c.major, c.minor)), QString::fromLatin1(c.expected));
    }
}

TEST(PlatformVersionText, ElsewhereItIsTheKernelRelease) {
    EXPECT_EQ(yx_windows::PlatformVersionText::of(FakeLinux()), QStringLiteral("Linux 6.1.0-13-amd64"));
}

// The plugin as the program registers it: through the library's C entry point, with the
// engine's plugins over a messenger, called over the method channel.
class YxWindowsChannel : public ::testing::Test {
protected:
    MethodReply call(const QString& method, Value arguments = Value()) {
        return engine::testing::runTask(caller.invokeMethod(method, std::move(arguments)));
    }

    InProcessMessenger messenger;
    MethodChannel caller{messenger, QStringLiteral("yx_windows")};
    std::optional<EnginePlugins> plugins{std::in_place, messenger};
};

TEST_F(YxWindowsChannel, GetPlatformVersionAnswersTheRunningKernel) {
    YxWindowsPluginCApiRegisterWithRegistrar(plugins->handle());
    EXPECT_EQ(plugins->size(), 1u);
    const Value expected(QStringLiteral("Linux ") + QSysInfo::kernelVersion());
    EXPECT_EQ(std::get<Value>(call(QStringLiteral("getPlatformVersion"))), expected);
    // Its arguments are not read.
    EXPECT_EQ(std::get<Value>(call(QStringLiteral("getPlatformVersion"), ValueList{1, "x"})), expected);
}

TEST_F(YxWindowsChannel, AnyOtherNameIsNotImplemented) {
    YxWindowsPluginCApiRegisterWithRegistrar(plugins->handle());
    for (const char* name : {"getplatformversion", "getPlatformVersionX", "GetPlatformVersion", "getPlatform", ""}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::holds_alternative<NotImplemented>(call(QString::fromLatin1(name))));
    }
}

TEST_F(YxWindowsChannel, TheChannelClosesWithTheEngine) {
    YxWindowsPluginCApiRegisterWithRegistrar(plugins->handle());
    ASSERT_TRUE(messenger.hasHandler(QStringLiteral("yx_windows")));
    plugins.reset();
    EXPECT_FALSE(messenger.hasHandler(QStringLiteral("yx_windows")));
    EXPECT_TRUE(std::holds_alternative<NotImplemented>(call(QStringLiteral("getPlatformVersion"))));
}

TEST_F(YxWindowsChannel, WithoutARegistrarNothingIsRegistered) {
    EXPECT_THROW(YxWindowsPluginCApiRegisterWithRegistrar(nullptr), engine::AppError);
    EXPECT_FALSE(messenger.hasHandler(QStringLiteral("yx_windows")));
}

TEST(YxWindowsLibrary, ExportsOnlyItsRegistrationFunction) {
    QProcess nm;
    nm.start(QStringLiteral(NM_PROGRAM), {"-D", "--defined-only", QStringLiteral(PLUGIN_LIBRARY_PATH)});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(" T YxWindowsPluginCApiRegisterWithRegistrar")) << lines[0].toStdString();
}

} // namespace
