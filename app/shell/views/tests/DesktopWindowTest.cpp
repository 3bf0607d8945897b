#include "DesktopWindow.h"

#include "SettingsStore.h"
#include "WindowButtons.h"

#include "AppError.h"
#include "SharedPromise.h"
#include "TestSupport.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace shell {
namespace {

using engine::testing::drainEvents;
using engine::testing::processEventsUntil;

// A clean-up that runs until the test lets it finish (or fail).
class GatedCleanup {
public:
    DesktopWindow::BeforeHide step() {
        return [this] { return run(); };
    }
    void finish() { m_gate->setValue(); }
    void fail() { m_gate->setError(engine::AppError(QStringLiteral("proxy removal failed"))); }
    int runs() const { return m_runs; }
    int finished() const { return m_finished; }

private:
    QCoro::Task<> run() {
        ++m_runs;
        co_await m_gate->wait();
        ++m_finished;
    }

    std::unique_ptr<engine::SharedPromise<>> m_gate = std::make_unique<engine::SharedPromise<>>();
    int m_runs = 0;
    int m_finished = 0;
};

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<settings::SettingsStore>(dir.path());
    }
    void open(bool hasTray) {
        window = std::make_unique<DesktopWindow>(*settings, hasTray);
        window->setBeforeHide(cleanup.step());
        window->setGeometry(50, 60, 500, 400);
        window->show();
        drainEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<settings::SettingsStore> settings;
    GatedCleanup cleanup;
    std::unique_ptr<DesktopWindow> window;
};

TEST_F(DesktopWindowTest, SystemCloseWaitsForTheCleanupThenHidesOrMinimises) {
    for (const bool hasTray : {true, false}) {
        SCOPED_TRACE(hasTray ? "with a tray" : "without a tray");
        cleanup = GatedCleanup();
        open(hasTray);

        EXPECT_FALSE(window->close());
        drainEvents();
        EXPECT_EQ(cleanup.runs(), 1);
        EXPECT_TRUE(window->isCleaningUp());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());

        // Alt+F4 pressed again while the proxy is being taken back.
        EXPECT_FALSE(window->close());
        drainEvents();
        EXPECT_EQ(cleanup.runs(), 1);
        EXPECT_TRUE(window->isVisible());

        cleanup.finish();
        if (hasTray) {
            EXPECT_TRUE(processEventsUntil([&] { return !window->isVisible(); }));
        } else {
            EXPECT_TRUE(processEventsUntil([&] { return window->isMinimized(); }));
            EXPECT_TRUE(window->isVisible());
        }
        EXPECT_EQ(cleanup.finished(), 1);
        EXPECT_FALSE(window->isCleaningUp());
    }
}

TEST_F(DesktopWindowTest, FailedCleanupStillHidesAndTheNextCloseRunsItAgain) {
    open(true);
    window->close();
    cleanup.fail();
    EXPECT_TRUE(processEventsUntil([&] { return !window->isVisible(); }));
    EXPECT_FALSE(window->isCleaningUp());
    EXPECT_EQ(cleanup.finished(), 0);

    window->show();
    window->close();
    drainEvents();
    EXPECT_EQ(cleanup.runs(), 2);
}

TEST_F(DesktopWindowTest, TitleBarCloseOnlyHides) {
    open(true);
    window->hideToTray();
    drainEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(cleanup.runs(), 0);
}

TEST_F(DesktopWindowTest, QuitDuringTheCleanupKeepsTheWindowClosed) {
    open(false);
    window->close();
    window->allowClose();
    EXPECT_TRUE(window->close());
    cleanup.finish();
    EXPECT_TRUE(processEventsUntil([&] { return cleanup.finished() == 1; }));
    drainEvents();
    // Without a tray the clean-up's end would minimise, which shows the window again.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopWindowTest, WindowGoneDuringTheCleanup) {
    open(true);
    window->close();
    window.reset();
    cleanup.finish();
    EXPECT_TRUE(processEventsUntil([&] { return cleanup.finished() == 1; }));
    drainEvents();
}

TEST_F(DesktopWindowTest, StoresOnlyTheNormalGeometryOfItsOwnState) {
    open(true);
    window->setGeometry(70, 80, 520, 410);
    drainEvents();
    const auto stored = [&] {
        return QRectF(settings->windowX().value_or(-1), settings->windowY().value_or(-1), settings->windowWidth(),
                      settings->windowHeight());
    };
    EXPECT_EQ(stored(), QRectF(70, 80, 520, 410));

    window->showMaximized();
    ASSERT_TRUE(processEventsUntil([&] { return window->size() != QSize(520, 410); }));
    drainEvents();
    EXPECT_EQ(stored(), QRectF(70, 80, 520, 410));

    window->showMinimized();
    drainEvents();
    window->showNormal();
    ASSERT_TRUE(processEventsUntil([&] { return window->size() == QSize(520, 410); }));
    window->showMinimized();
    drainEvents();
    window->move(-32000, -32000);
    drainEvents();
    EXPECT_EQ(stored(), QRectF(70, 80, 520, 410));
}

TEST_F(DesktopWindowTest, BringToFrontRestoresHowTheWindowWas) {
    enum class Before { minimised, minimisedFromMaximised, maximised, hidden, hiddenMaximised };
    struct Case {
        const char* name;
        Before before;
        bool maximised;
    };
    const Case cases[] = {
        {"minimised", Before::minimised, false},
        {"minimised from maximised", Before::minimisedFromMaximised, true},
        {"maximised", Before::maximised, true},
        {"hidden in the tray", Before::hidden, false},
        {"hidden while maximised", Before::hiddenMaximised, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(true);
        switch (c.before) {
        case Before::minimised: window->showMinimized(); break;
        case Before::minimisedFromMaximised:
            window->showMaximized();
            drainEvents();
            window->showMinimized();
            break;
        case Before::maximised: window->showMaximized(); break;
        case Before::hidden: window->hideToTray(); break;
        case Before::hiddenMaximised:
            window->showMaximized();
            drainEvents();
            window->hideToTray();
            break;
        }
        drainEvents();

        window->bringToFront();
        drainEvents();
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        EXPECT_EQ(window->isMaximized(), c.maximised);
    }
}

TEST(ResizeEdgesTest, EdgesAndCornersWithinTheMargin) {
    const QSize size(500, 400);
    struct Case {
        QPoint pos;
        int margin;
        Qt::Edges edges;
    };
    const Case cases[] = {
        {{0, 0}, 5, Qt::LeftEdge | Qt::TopEdge},
        {{499, 0}, 5, Qt::RightEdge | Qt::TopEdge},
        {{0, 399}, 5, Qt::LeftEdge | Qt::BottomEdge},
        {{497, 396}, 5, Qt::RightEdge | Qt::BottomEdge},
        {{4, 200}, 5, Qt::LeftEdge},
        {{5, 200}, 5, {}},
        {{495, 200}, 5, Qt::RightEdge},
        {{494, 200}, 5, {}},
        {{250, 2}, 5, Qt::TopEdge},
        {{250, 395}, 5, Qt::BottomEdge},
        {{250, 200}, 5, {}},
        {{500, 200}, 5, {}},  // just outside
        {{-1, 0}, 5, {}},
        {{0, 0}, 0, {}},  // maximised: no margin
        {{499, 399}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pos.x() << "," << c.pos.y() << " margin " << c.margin);
        EXPECT_EQ(resizeEdgesAt(size, c.pos, c.margin), c.edges);
    }
}

// A root with window buttons, made before it has its window, as the home shell makes them.
struct ButtonsRoot {
    ButtonsRoot() : root(std::make_unique<QWidget>()) {
        auto column = std::make_unique<QVBoxLayout>();
        auto owned = std::make_unique<WindowButtons>(std::function<void()>(), root.get());
        buttons = owned.get();
        column->addWidget(owned.release());
        root->setLayout(column.release());
    }
    std::unique_ptr<QWidget> root;
    WindowButtons* buttons = nullptr;
};

TEST_F(DesktopWindowTest, MaximiseButtonFollowsTheWindowItWasPutIn) {
    ButtonsRoot made;
    WindowButtons* buttons = made.buttons;
    open(true);
    window->setRoot(std::move(made.root));
    drainEvents();
    EXPECT_FALSE(buttons->showsRestore());

    window->showMaximized();
    drainEvents();
    EXPECT_TRUE(buttons->showsRestore());
    window->showNormal();
    drainEvents();
    EXPECT_FALSE(buttons->showsRestore());

    // Moved on into another window, the buttons follow that one.
    QWidget other;
    other.setLayout(std::make_unique<QVBoxLayout>().release());
    QWidget* root = buttons->parentWidget();
    root->setParent(&other);
    other.layout()->addWidget(root);
    other.show();
    drainEvents();
    other.showMaximized();
    drainEvents();
    EXPECT_TRUE(buttons->showsRestore());
    other.showNormal();
    drainEvents();
    EXPECT_FALSE(buttons->showsRestore());
}

TEST_F(DesktopWindowTest, ResizeMarginAroundTheRootOnlyWhileNotMaximised) {
    open(true);
    auto owned = std::make_unique<QWidget>();
    QWidget* root = owned.get();
    window->setRoot(std::move(owned));
    drainEvents();
    const auto hover = [&](QPoint pos) {
        QMouseEvent move(QEvent::MouseMove, pos, window->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &move);
        return window->cursor().shape();
    };

    EXPECT_EQ(window->resizeMargin(), 5);
    EXPECT_EQ(root->geometry(), window->rect().adjusted(5, 5, -5, -5));
    EXPECT_EQ(hover({1, 1}), Qt::SizeFDiagCursor);
    EXPECT_EQ(hover({window->width() - 1, 1}), Qt::SizeBDiagCursor);
    EXPECT_EQ(hover({window->width() - 2, 100}), Qt::SizeHorCursor);
    EXPECT_EQ(hover({100, window->height() - 1}), Qt::SizeVerCursor);
    EXPECT_EQ(root->cursor().shape(), Qt::ArrowCursor);  // the resize cursor stays on the border
    EXPECT_EQ(hover({100, 100}), Qt::ArrowCursor);

    EXPECT_EQ(hover({1, 1}), Qt::SizeFDiagCursor);
    window->showMaximized();
    ASSERT_TRUE(processEventsUntil([&] { return window->size() != QSize(500, 400); }));
    drainEvents();
    EXPECT_EQ(window->resizeMargin(), 0);
    EXPECT_EQ(root->geometry(), window->rect());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(hover({0, 0}), Qt::ArrowCursor);

    window->showFullScreen();
    drainEvents();
    EXPECT_EQ(window->resizeMargin(), 0);
    window->showNormal();
    ASSERT_TRUE(processEventsUntil([&] { return window->size() == QSize(500, 400); }));
    drainEvents();
    EXPECT_EQ(window->resizeMargin(), 5);
    EXPECT_EQ(root->geometry(), window->rect().adjusted(5, 5, -5, -5));
}

} // namespace
} // namespace shell
