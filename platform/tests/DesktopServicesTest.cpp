#include "linux/DesktopUrlLauncher.h"
#include "linux/QtClipboard.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>

#include "RunTask.h"

#include <gtest/gtest.h>

namespace platform::linux {
namespace {

// A stand-in for xdg-open that writes the address it was given beside itself, then ends with
// the status in "status" beside it (0 when there is none), after "delay" seconds.
class DesktopUrlLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile script(opener());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n"
                     "sleep \"$(cat \"$0.delay\" 2>/dev/null || echo 0)\"\n"
                     "exit \"$(cat \"$0.status\" 2>/dev/null || echo 0)\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString opener() const { return dir.filePath(QStringLiteral("opener")); }
    void beside(const char* suffix, const char* text) {
        QFile file(opener() + QString::fromLatin1(suffix));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString handedAddress() const {
        QFile out(opener() + QStringLiteral(".out"));
        for (QDeadlineTimer deadline(60000); !out.exists() && !deadline.hasExpired();) QThread::msleep(10);
        return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QStringLiteral("(nothing)");
    }
    bool open(DesktopUrlLauncher& with, const QString& address) {
        return engine::testing::runTask(with.openUrl(QUrl(address)));
    }
    QTemporaryDir dir;
    DesktopUrlLauncher launcher{opener()};
};

TEST_F(DesktopUrlLauncherTest, HandsTheEncodedAddressToTheOpener) {
    EXPECT_TRUE(open(launcher, QStringLiteral("https://example.org/privacy policy?a=b c")));
    EXPECT_EQ(handedAddress(), QStringLiteral("https://example.org/privacy%20policy?a=b%20c"));
}

TEST_F(DesktopUrlLauncherTest, AnAddressWithoutSchemeOrWithoutOpenerIsRefused) {
    EXPECT_FALSE(open(launcher, QString()));
    EXPECT_FALSE(open(launcher, QStringLiteral("example.org")));
    EXPECT_FALSE(QFile::exists(opener() + QStringLiteral(".out")));
    DesktopUrlLauncher missing(dir.filePath(QStringLiteral("no-such-opener")));
    EXPECT_FALSE(open(missing, QStringLiteral("https://example.org/")));
    DesktopUrlLauncher notOnPath(QStringLiteral("ombrix-no-such-opener"));
    EXPECT_FALSE(open(notOnPath, QStringLiteral("https://example.org/")));
}

// xdg-open with no browser behind it ends with status 3; one kept running (a browser in the
// foreground) has taken the address; one that cannot run at all has not.
TEST_F(DesktopUrlLauncherTest, TheOpenersExitStatusSaysWhetherTheAddressWasTaken) {
    beside(".status", "3");
    EXPECT_FALSE(open(launcher, QStringLiteral("https://example.org/")));
    EXPECT_EQ(handedAddress(), QStringLiteral("https://example.org/"));

    beside(".delay", "30");
    DesktopUrlLauncher patient(opener(), QStringLiteral("/proc/self/cgroup"), std::chrono::milliseconds(300));
    EXPECT_TRUE(open(patient, QStringLiteral("https://example.org/")));

    QFile notRunnable(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(notRunnable.open(QIODevice::WriteOnly));
    notRunnable.close();
    DesktopUrlLauncher broken(notRunnable.fileName());
    EXPECT_FALSE(open(broken, QStringLiteral("https://example.org/")));
}

TEST(QtClipboard, TextAndPicturesGoThroughTheDesktopsClipboard) {
    QtClipboard clipboard;
    clipboard.setText(QStringLiteral("support@example.org"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("support@example.org"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("support@example.org"));

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clipboard.setImage(picture);
    const QImage back = clipboard.image();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.pixelColor(3, 3), QColor(Qt::red));
}

TEST(QtClipboard, PictureBytesComeAsTheyWereOfferedAndTextHasNone) {
    QtClipboard clipboard;
    // Any program can put any bytes there under a picture's type: they must reach the reader
    // undecoded, so that it decides, under its own limits, what they are.
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/jpeg"), QByteArrayLiteral("\xff\xd8 not really a JPEG"));
    QGuiApplication::clipboard()->setMimeData(data.release());
    EXPECT_EQ(clipboard.imageBytes(), QByteArrayLiteral("\xff\xd8 not really a JPEG"));
    clipboard.setText(QStringLiteral("vmess://abc"));
    EXPECT_TRUE(clipboard.imageBytes().isEmpty());
}

} // namespace
} // namespace platform::linux
