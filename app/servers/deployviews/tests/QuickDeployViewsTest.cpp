/*
 * Tests the grid arithmetic directly and the deployment flow through its real widgets. The fixture
 * starts runQuickDeploy detached, each test answers the confirmation by clicking its buttons, and
 * the results are read from a recording core, the nodes handed over and the current snack bar. The
 * section tests share the fixture's tracker, so a deployment started in one place shows in the
 * other. Secrets stay in memory and settings go to a temporary folder.
 */
#include "DeploymentTracker.h"
#include "QuickDeployGrid.h"
#include "QuickDeploySection.h"
#include "QuickDeployTile.h"
#include "RunQuickDeploy.h"
#include "ServerSecretStore.h"

#include "AppError.h"
#include "Detach.h"
#include "EditorPageHost.h"
#include "FakeClock.h"
#include "LanguageController.h"
#include "MakeChild.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "TestSupport.h"
#include "WindowWidthModel.h"
#include "fakes/MemorySecureStore.h"

#include <QCoroTimer>
#include <QDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace servers;
using engine::testing::drainEvents;

namespace {

TEST(QuickDeployGridTest, ColumnsAndHeightFollowTheWindowWidth) {
    const struct {
        double width;
        int columns;
        // The rows sit on both sides of each limit, such as 599 and 600, to pin down that a limit
        // belongs to the wider layout.
        int height;
    } cases[] = {{320, 2, 120}, {599, 2, 120}, {600, 3, 120}, {839, 3, 120},
                 {840, 4, 120}, {1199, 4, 120}, {1200, 5, 150}, {1700, 5, 150}};
    for (const auto& c : cases) {
        const QuickDeployGrid grid = quickDeployGrid(c.width);
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        EXPECT_EQ(grid.tileHeight, c.height) << c.width;
    }
    EXPECT_EQ(quickDeployTileWidth(532, 3), 160);  // 532 - 32 - 20 = 480
}

// Stands in for the core: it answers with a fixed certificate, counts the deployments and contacts
// no server.
class RecordingDeployCore final : public DeployCore {
public:
    QCoro::Task<x::api::GenerateCertResponse> generateCert(QString) override {
        x::api::GenerateCertResponse response;
        response.set_cert("CERT");
        response.set_key("KEY");
        response.set_certhash(std::string(32, '\x01'));
        co_return response;
    }
    QCoro::Task<> deployToServer(DeployFiles, QByteArray, db::SshServer, QByteArray, std::stop_token stop) override {
        // Counted before the wait, so a test can tell that a hanging call has begun and only then
        // cancel it.
        ++deployments;
        if (!hang) co_return;
        // A server that never answers: only a stop ends the call, as the core's does.
        while (!stop.stop_requested()) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // Ends with an exception instead of returning, so the flow doesn't take a stopped call for
        // a finished one.
        throw engine::AppError(QStringLiteral("Cancelled"), 1);
    }
    int deployments = 0;
    bool hang = false;
};

class QuickDeployViewsTest : public ::testing::Test {
protected:
    QuickDeployViewsTest() {
        window.resize(800, 600);
        stack->resize(800, 600);
        stack->addWidget(home);
        window.show();
        // Done before any test runs a deployment, so that its message has a host to appear in.
        snackBars.attachHost();
        server.id = 3;
        server.name = "edge";
        server.address = "192.0.2.10";
        server.storageKey = "server_edge_9";
        storeUser("deploy");
    }
    // Stores a record with just the user set, under the server's storage key. Calling it again
    // replaces the record, which lets a test change the user between two runs.
    void storeUser(const QString& user) {
        SshServerSecrets record;
        record.user = user;
        store.entries.insert(server.storageKey, sshServerSecretsToJson(record));
    }

    // Returns with the confirmation open and unanswered: the flow is suspended there until the
    // test presses a button. The width is set first because it decides between dialog and page.
    void run(double width) {
        widthModel.setWidth(width);
        QuickDeployContext context{window, widthModel, pages, tracker, snackBars, language,
                                   QuickDeployServices{secrets, core, {}, &random},
                                   [this](QList<db::OutboundHandler> nodes, QString group) {
                                       // Records both arguments, so a test can check the nodes and
                                       // the group they were meant for.
                                       added = nodes;
                                       addedTo = group;
                                   }};
        engine::detach(runQuickDeploy(std::move(context), server, quickDeployPresets().front()),
                       QStringLiteral("quick deploy"));
        drainEvents();
    }
    QDialog* dialog() const { return window.findChild<QDialog*>(QStringLiteral("editorDialog")); }
    // Finds the button by object name, so it works in either language. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void press(QWidget* in, const char* name) {
        ASSERT_NE(in, nullptr);
        auto* button = in->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        drainEvents();
    }
    // Empty when no message is showing, which is how a test proves that the user was told nothing.
    QString shownText() const { return snackBars.current() ? snackBars.current()->text : QString(); }

    // The order matters: later members are built from references to earlier ones, such as the
    // queue from the clock and the secret store from the memory store, and are destroyed before
    // them.
    QWidget window;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&window);
    QWidget* home = ui::makeChild<QWidget>(stack);
    ui::WindowWidthModel widthModel;
    ui::StackedEditorPageHost pages{*stack};
    engine::testing::FakeClock clock;
    settings::SnackBarQueue snackBars{clock};
    QTemporaryDir settingsDir;
    settings::SettingsStore settings{settingsDir.path()};
    settings::LanguageController language{settings, {QStringLiteral("en")}};
    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets{store};
    RecordingDeployCore core;
    // A fixed seed gives the same random values on every run.
    QRandomGenerator random{7};
    DeploymentTracker tracker;
    db::SshServer server;
    QList<db::OutboundHandler> added;
    QString addedTo;
};

TEST_F(QuickDeployViewsTest, ConfirmingInTheDialogDeploysAndAddsFourNodesToDefault) {
    // 601 is the first whole width above the limit.
    run(601);
    ASSERT_NE(dialog(), nullptr) << "above 600 the confirmation is a dialog";
    press(dialog(), "editorSave");
    EXPECT_EQ(core.deployments, 1);
    ASSERT_EQ(added.size(), 4);
    EXPECT_EQ(addedTo, QStringLiteral("default"));
    EXPECT_EQ(shownText(), QStringLiteral("Dual Core, Four Protocols on Server-edge succeeded"));
    // The server must leave the tracker at the end, or its next deployment would be refused.
    EXPECT_FALSE(tracker.contains(server.id));
}

TEST_F(QuickDeployViewsTest, At600TheConfirmationIsAPageAndClosingItDeploysNothing) {
    // The limit itself still counts as narrow, so this is the widest page.
    run(600);
    EXPECT_EQ(dialog(), nullptr);
    // A page replaces the home widget as the stack's current one, and closing it brings home back.
    ASSERT_NE(stack->currentWidget(), home);
    press(stack->currentWidget(), "editorCancel");
    EXPECT_EQ(stack->currentWidget(), home);
    EXPECT_EQ(core.deployments, 0);
    EXPECT_TRUE(added.isEmpty());
    // Declining is no failure, so no message appears either.
    EXPECT_EQ(shownText(), QString());
}

TEST_F(QuickDeployViewsTest, ASecondDeploymentWhileOneRunsShowsTheFailure) {
    // Marks the server as busy without a real deployment. The confirmation still opens, and the
    // refusal comes only after Deploy.
    tracker.add(server.id);
    run(800);
    press(dialog(), "editorSave");
    // The message has three parts: the lead, an explanation for the user, and the error's own text
    // as details.
    EXPECT_EQ(shownText(), QStringLiteral("Failed to deploy: The server is being deployed already. Wait for it to finish "
                                          "and try again.\nDetails: Server is under deployment"));
    EXPECT_EQ(core.deployments, 0);
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(QuickDeployViewsTest, TextsInChineseAndTheUserNameMessage) {
    language.chooseLanguage(settings::Language::zh);
    run(800);
    press(dialog(), "editorSave");
    EXPECT_EQ(shownText(), QStringLiteral("服务器edge 双核四协议 部署成功"));

    // Clears the first message, so the next check can't read a leftover one.
    snackBars.hideCurrent();
    storeUser("bad\"user");
    run(800);
    press(dialog(), "editorSave");
    EXPECT_EQ(shownText(), QStringLiteral("部署失败：SSH用户名无效"));
    // The count of 1 is from the first run; the second adds nothing to it.
    EXPECT_EQ(core.deployments, 1) << "the refused user reached no core call";
}

// A deployment to a server that never answers can be cancelled from its section: the spinner
// stops, the user is told, and no nodes are added.
TEST_F(QuickDeployViewsTest, ADeploymentThatHangsIsCancelledFromTheSection) {
    core.hang = true;
    widthModel.setWidth(800);
    // The section isn't part of the fixture's window; it knows of the deployment only through the
    // shared tracker.
    QuickDeploySection section(server.id, tracker, widthModel, {}, settings::AppLocalizations(settings::Language::en));
    section.resize(600, 300);
    section.show();
    auto* cancel = section.findChild<QPushButton*>(QStringLiteral("deployCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    run(800);
    press(dialog(), "editorSave");
    // The core is reached only after several turns of the event loop, so the test waits for the
    // call before it looks at the section.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return core.deployments == 1; }));
    EXPECT_TRUE(section.isShowingSpinner());
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The core notices the stop at its next 5 ms check, so the end has to be awaited as well.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return !tracker.contains(server.id); }));
    EXPECT_FALSE(section.isShowingSpinner());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(shownText(), QStringLiteral("The deployment to Server-edge was cancelled"));
}

TEST_F(QuickDeployViewsTest, TheSectionShowsTheSpinnerWhileItsServerIsTrackedAndPassesTaps) {
    widthModel.setWidth(800);
    std::optional<int> tapped;
    QuickDeploySection section(server.id, tracker, widthModel, [&](const QuickDeployPreset& p) { tapped = p.id; },
                               settings::AppLocalizations(settings::Language::en));
    section.resize(600, 300);
    section.show();
    EXPECT_FALSE(section.isShowingSpinner());
    // Changes to any server raise the same signal, so the section must look up its own id.
    tracker.add(99);
    EXPECT_FALSE(section.isShowingSpinner()) << "another server's deployment";
    tracker.add(server.id);
    EXPECT_TRUE(section.isShowingSpinner());
    tracker.remove(server.id);
    EXPECT_FALSE(section.isShowingSpinner());

    ASSERT_EQ(section.tiles().size(), 1);
    QuickDeployTile* tile = section.tiles().front();
    EXPECT_EQ(tile->height(), 120);
    // The window's 800 gives 3 columns, and the section's 600 gives each tile (600 - 32 - 20) / 3
    // = 182.
    EXPECT_EQ(tile->width(), quickDeployTileWidth(600, 3));
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    // The callback got the preset of the tapped tile, recognised by its id.
    EXPECT_EQ(tapped, 1);
}

} // namespace
