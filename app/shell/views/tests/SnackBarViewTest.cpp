#include "RootFixture.h"
#include "SnackBarQueue.h"
#include "SnackBarView.h"
#include "Theme.h"

#include "FakeClock.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace shell {
namespace {

class SnackBarViewTest : public testing::RootFixture {
protected:
    SnackBarViewTest() { snackBars = &queue; }
    ui::SnackBarView& view() { return root->snackBarView(); }

    engine::testing::FakeClock clock;
    settings::SnackBarQueue queue{clock};
};

TEST_F(SnackBarViewTest, ShowsTheMessageAtTheBottomForItsDurationThenTheNext) {
    EXPECT_TRUE(view().isHidden());
    queue.showSnackBar(QStringLiteral("Copied to clipboard"), 2s);
    queue.showSnackBar(QStringLiteral("Failed to change routing mode"));
    engine::testing::drainEvents();
    EXPECT_TRUE(view().isVisible());
    EXPECT_EQ(view().text(), "Copied to clipboard");
    const QRect placed = view().geometry();
    EXPECT_TRUE(root->rect().contains(placed));
    EXPECT_GT(placed.top(), root->height() / 2);
    EXPECT_NEAR(placed.center().x(), root->width() / 2, 2);

    clock.advance(1999ms);
    engine::testing::drainEvents();
    EXPECT_EQ(view().text(), "Copied to clipboard");
    clock.advance(1ms);
    engine::testing::drainEvents();
    EXPECT_EQ(view().text(), "Failed to change routing mode");
    clock.advance(4s);
    engine::testing::drainEvents();
    EXPECT_TRUE(view().isHidden());
    EXPECT_EQ(view().text(), QString());
}

TEST_F(SnackBarViewTest, OutsideTextsShowLiterally) {
    for (const QString& text : {QStringLiteral("<b>x</b>"), QStringLiteral("Failed: <a href=\"http://a\">a</a> &amp;")}) {
        SCOPED_TRACE(text.toStdString());
        queue.showSnackBar(text);
        engine::testing::drainEvents();
        auto* label = view().findChild<QLabel*>("snackBarText");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), text);
        clock.advance(settings::SnackBarQueue::kDefaultDuration);
        engine::testing::drainEvents();
    }
}

TEST_F(SnackBarViewTest, FollowsTheRootWidthAndCutsALongText) {
    queue.showSnackBar(QString(400, QLatin1Char('w')));
    engine::testing::drainEvents();
    root->resize(300, 200);
    engine::testing::drainEvents();
    EXPECT_TRUE(root->rect().contains(view().geometry()));
    EXPECT_LE(view().width(), 300 - 32);
}

// In the narrow layout the message stands above the bottom navigation and the floating connect
// button, whose buttons still take their taps while it shows; in the wide one it keeps to the bottom.
TEST_F(SnackBarViewTest, StaysAboveTheBottomNavigationWhichStillTakesTaps) {
    for (const int width : {500, 1000}) {
        SCOPED_TRACE(width);
        resizeTo(width);
        queue.showSnackBar(QStringLiteral("GeoSite or GeoIP file not found, downloading..."), 60s);
        engine::testing::drainEvents();
        ASSERT_TRUE(view().isVisible());
        auto* bar = root->findChild<QWidget*>(QStringLiteral("bottomBar"));
        ASSERT_NE(bar, nullptr);
        if (width >= 600) {
            EXPECT_FALSE(bar->isVisible());
            EXPECT_EQ(view().geometry().bottom(), root->height() - 16 - 1);
            continue;
        }
        ASSERT_TRUE(bar->isVisible());
        const QRect barPlace(bar->mapTo(root.get(), QPoint(0, 0)), bar->size());
        EXPECT_FALSE(view().geometry().intersects(barPlace));
        EXPECT_LT(view().geometry().bottom(), barPlace.top());
        // Nor over the floating connect button above it.
        auto* connectButton = root->findChild<QWidget*>(QStringLiteral("floatingConnectButton"));
        ASSERT_TRUE(connectButton && connectButton->isVisible());
        EXPECT_FALSE(view().geometry().intersects(QRect(connectButton->mapTo(root.get(), QPoint(0, 0)), connectButton->size())));
        auto* logEntry = bar->findChild<QToolButton*>(QStringLiteral("nav_1"));
        ASSERT_NE(logEntry, nullptr);
        // Through the window, so the tap goes to whatever lies under it.
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, logEntry->mapTo(root.get(), logEntry->rect().center()));
        engine::testing::drainEvents();
        EXPECT_EQ(root->navigator().currentBranch(), 1) << "the tap reached the navigation";
        EXPECT_TRUE(view().isVisible());
        clock.advance(60s);
        engine::testing::drainEvents();
    }
}

TEST_F(SnackBarViewTest, TheQueueHasAHostOnlyWhileTheRootLives) {
    EXPECT_TRUE(queue.hasHost());
    queue.showSnackBar(QStringLiteral("shown"));
    queue.showSnackBar(QStringLiteral("waiting"));
    root.reset();
    EXPECT_FALSE(queue.hasHost());
    EXPECT_FALSE(queue.current().has_value());
    queue.showSnackBar(QStringLiteral("after the root"));
    EXPECT_FALSE(queue.current().has_value());
    engine::testing::drainEvents();  // what the gone view would have been told reaches nobody
}

// The action reads on the bar in both themes: its ink is the other theme's primary, and the
// drawn button has pixels of that ink.
TEST_F(SnackBarViewTest, TheActionButtonIsDrawnReadablyInBothThemes) {
    auto run = std::make_shared<const std::function<void()>>([] {});
    queue.showSnackBar(QStringLiteral("Successfully got 1 node, 1 node failed"), std::nullopt,
                       settings::SnackBarAction{QStringLiteral("Failed nodes"), run});
    for (const settings::ThemeMode mode : {settings::ThemeMode::light, settings::ThemeMode::dark}) {
        SCOPED_TRACE(mode == settings::ThemeMode::dark ? "dark" : "light");
        root->applyThemeMode(mode);
        engine::testing::drainEvents();
        QPushButton& action = view().actionButton();
        ASSERT_TRUE(action.isVisible());
        const QColor bar = view().grab().toImage().pixelColor(4, view().height() / 2);
        const QColor ink = action.palette().color(QPalette::ButtonText);
        EXPECT_GE(ui::contrastRatio(ink, bar), 4.5) << ink.name().toStdString() << " on " << bar.name().toStdString();
        const QImage drawn = action.grab().toImage();
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (ui::contrastRatio(drawn.pixelColor(x, y), bar) >= 3) ++inked;
        EXPECT_GT(inked, 20);
    }
}

} // namespace
} // namespace shell
