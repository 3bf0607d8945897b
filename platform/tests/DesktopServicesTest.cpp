#include "SchemeHandler.h"
#include "linux/DesktopUrlLauncher.h"
#include "linux/QtClipboard.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace platform::linux {
namespace {

class DesktopUrlLauncherTest : public ::testing::Test {
protected:
    void SetUp() override { QDesktopServices::setUrlHandler(QStringLiteral("https"), &handler, "open"); }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    platform::testing::SchemeHandler handler;
    DesktopUrlLauncher launcher;
};

TEST_F(DesktopUrlLauncherTest, HandsTheAddressToTheDesktopsHandler) {
    const QUrl address(QStringLiteral("https://example.org/privacy"));
    EXPECT_TRUE(launcher.openUrl(address));
    EXPECT_EQ(handler.received, QList<QUrl>{address});
}

TEST_F(DesktopUrlLauncherTest, AnAddressWithoutSchemeIsRefusedWithoutReachingTheDesktop) {
    EXPECT_FALSE(launcher.openUrl(QUrl()));
    EXPECT_FALSE(launcher.openUrl(QUrl(QStringLiteral("example.org"))));
    EXPECT_TRUE(handler.received.isEmpty());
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
