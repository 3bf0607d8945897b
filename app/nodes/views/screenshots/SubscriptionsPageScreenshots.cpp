// Renders the subscriptions segment of the nodes page offscreen, wide (900) and narrow (500), in
// both languages, with one subscription updating, and saves each as <folder>/<width>-<language>.png.

#include "OutboundPage.h"
#include "SubscriptionsPage.h"

#include "NodeListPort.h"
#include "SubscriptionController.h"
#include "SubscriptionUpdateSettings.h"
#include "SubscriptionSchedule.h"
#include "SubscriptionUpdater.h"

#include "Companions.h"
#include "DevcoreStack.h"
#include "OutboundRepository.h"

#include "EditorPageHost.h"
#include "FakeClock.h"
#include "MakeChild.h"
#include "SavePicture.h"
#include "SettingsStore.h"
#include "SharedPromise.h"
#include "SnackBarQueue.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowWidthModel.h"

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The node list of the pictures: empty, and no events.
class PictureNodeList final : public nodes::NodeListPort {
public:
    void add(nodes::NodeListEvent) override {}
    const nodes::NodeListState& state() const override { return m_state; }
    const engine::ReplayStream<nodes::NodeListState>& states() const override { return m_states; }

private:
    nodes::NodeListState m_state;
    // Built from `m_state`, so `m_state` has to stay declared before it: members are initialised
    // in the order they are declared.
    engine::ReplayStream<nodes::NodeListState> m_states{m_state};
};

// Updates never end, so that the picture shows one under way.
class PendingUpdates final : public nodes::SubscriptionUpdater, public nodes::SubscriptionSchedule {
public:
    QCoro::Task<> updateOneSubscription(std::int64_t) override { co_await m_never.wait(); }
    QCoro::Task<> updateAllSubscriptions() override { co_await m_never.wait(); }
    void startIfIdle() override {}
    void cancelTimer() override {}
    void rescheduleIfHeld() override {}

private:
    // Nothing in this class ever completes the promise, which is what keeps every caller of either
    // update task suspended.
    engine::SharedPromise<> m_never;
};

// Inserts one subscription, waits for the insert to finish, and returns the row the repository
// gives back, so the caller can refer to the stored subscription later. The one time given fills
// both time arguments of the insert.
db::SubscriptionInfo store(db::OutboundRepository& repository, const QString& name, const QString& link,
                           const QString& description, std::int64_t lastSuccessUpdate) {
    db::SubscriptionsCompanion row = db::SubscriptionsCompanion::insert(name, link, lastSuccessUpdate, lastSuccessUpdate);
    row.website = QString();
    row.description = description;
    return db::SubscriptionInfo(QCoro::waitFor(repository.insertSubscription(std::move(row))));
}

} // namespace

// Sets up a stack over a temporary folder, stores three subscriptions, starts an update of one,
// then draws the page once for each pair of width and language. The exit code is 1 if the
// temporary folder cannot be made or if at least one picture is not saved, otherwise 0.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/subscriptions");
    QDir().mkpath(folder);
    // Declared before the stack so that it is destroyed after it: the folder is still there while
    // the stack shuts down.
    QTemporaryDir support;
    if (!support.isValid()) return 1;
    core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), support.path());
    stack.devcore().reset();
    QCoro::waitFor(stack.start());
    stack.settings().setUpdateInterval(720);
    db::OutboundRepository repository(stack.database());
    // In seconds, as the `86400 * 3` below shows: that sum is 1704958200, the same time of day
    // three days later.
    const std::int64_t monday = 1704699000;  // 2024-01-08 07:30 UTC
    store(repository, QStringLiteral("Work 机场"), QStringLiteral("https://sub.example.com/work"),
          QStringLiteral("120 GB left, renews on the 1st"), monday);
    const db::SubscriptionInfo updating =
        store(repository, QStringLiteral("Backup feed"), QStringLiteral("https://backup.example.net/list"), {}, monday + 86400 * 3);
    // Markup in the name shows up in the picture if a label ever draws names as rich text. The
    // time of 0 adds a row without a real date of last success.
    store(repository, QStringLiteral("<b>not bold</b>"), QStringLiteral("https://c.example.org/s"), {}, 0);

    PictureNodeList nodeList;
    PendingUpdates updates;
    nodes::SubscriptionController controller(repository, updates, stack.messages);
    nodes::SubscriptionUpdateSettings updateSettings(stack.settings(), stack.coreController(), updates);
    // Sent once, before any page exists, so the four pages all find the same update already under
    // way.
    controller.handle(nodes::RefreshSubscription{updating});
    const engine::ReplayStream<core::ConnectionControllerState> connection(core::ConnectionControllerState{});

    // The palette is the same for each picture and is set once. The font depends on the language,
    // so it is set on each window in the loop.
    const QPalette palette = ui::themePalette(false);
    QApplication::setPalette(palette);
    // Failures are counted and do not end the loop, so one picture that cannot be written does not
    // cost the others.
    int failures = 0;
    for (const int width : {900, 500}) {
        for (const settings::Language language : {settings::Language::en, settings::Language::zh}) {
            // The window, its page and the models around it are made anew for each picture; the
            // controller, the repository and the node list are shared.
            QWidget root;
            root.setAutoFillBackground(true);
            root.setStyleSheet(ui::themeStyleSheet(palette));
            root.setFont(ui::themeFont(language, QApplication::font()));
            auto* stackWidget = ui::makeChild<QStackedWidget>(&root);
            auto layout = std::make_unique<QVBoxLayout>();
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(stackWidget);
            // The layout is released because `setLayout` takes ownership of it.
            root.setLayout(layout.release());
            ui::WindowWidthModel widthModel;
            // The model is not connected to the window here, so the width is given twice: to the
            // model now and to `root.resize` below. The two must agree, or the page is laid out
            // for one width and drawn at another.
            widthModel.setWidth(width);
            ui::StackedEditorPageHost pages(*stackWidget);
            engine::testing::FakeClock clock;
            settings::SnackBarQueue snackBars(clock);
            const settings::AppLocalizations texts(language);
            nodes::NodesPageServices services{
                nodeList, connection, repository,
                [&]() -> std::optional<nodes::EditorPlace> {
                    return nodes::EditorPlace{root, widthModel, pages, snackBars, texts};
                },
                [](QWidget&, bool) {}, {}, nodes::SubscriptionsPageServices{controller, updateSettings}};
            auto* page = ui::makeChild<nodes::OutboundPage>(stackWidget, services, texts);
            stackWidget->addWidget(page);
            page->showSegment(nodes::OutboundPageSegment::subscriptions);
            root.resize(width, 480);
            root.show();
            // The rows are awaited here, not assumed: 3 is the number of `store` calls above and
            // must change with them. The 50 ms that follow let pending layout and paint events run
            // before the grab.
            engine::testing::processEventsUntil([&] { return page->subscriptionsPage()->rows().size() == 3; });
            engine::testing::processEventsFor(std::chrono::milliseconds(50));
            const QString code = language == settings::Language::en ? QStringLiteral("en") : QStringLiteral("zh");
            if (!engine::testing::savePicture(root.grab(), QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(width).arg(code))))
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
