// Renders the client's views offscreen in both languages and both themes and saves each as
// <folder>/[<page>-]<width>-<language>-<theme>.png. The names after the folder pick the pages
// ("home", "setting", "setting/general", ...); none takes every page.

#include "AppRoot.h"
#include "FakeHolders.h"
#include "LanguageController.h"
#include "PageFactory.h"
#include "RecordingDebugLogs.h"
#include "RecordingLogSharing.h"
#include "RecordingSettingsCore.h"
#include "SettingsStore.h"
#include "Shots.h"
#include "ShotAuthService.h"

#include "AuthController.h"
#include "DevcoreStack.h"
#include "FakeClock.h"
#include "NodeListPort.h"
#include "OutboundRepository.h"
#include "RunTask.h"

#include "TestSupport.h"
#include "fakes/RecordingClipboard.h"
#include "fakes/RecordingUrlLauncher.h"

#include "SavePicture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

struct Look {
    const char* name;
    settings::ThemeMode mode;
};
struct LanguageChoice {
    const char* name;
    settings::Language language;
};

// The settings pages over stand-ins that record and never fail.
struct SettingsStandIns {
    shell::testing::RecordingSettingsCore core;
    shell::testing::RecordingLogSharing logSharing;
    shell::testing::RecordingDebugLogs debugLogs;
    platform::fakes::RecordingUrlLauncher urls;
    platform::fakes::RecordingClipboard clipboard;
};

// The node list of the pictures: its views, and no events.
class PictureNodeList final : public nodes::NodeListPort {
public:
    explicit PictureNodeList(nodes::NodeListState state) : m_state(std::move(state)), m_states(m_state) {}
    void add(nodes::NodeListEvent) override {}
    const nodes::NodeListState& state() const override { return m_state; }
    const engine::ReplayStream<nodes::NodeListState>& states() const override { return m_states; }

private:
    nodes::NodeListState m_state;
    engine::ReplayStream<nodes::NodeListState> m_states;
};

// The proxy selector's editor of the home card over a fresh database with its default rows.
struct ProxySelectorStandIns {
    explicit ProxySelectorStandIns(const QString& folder)
        : stack(QStringLiteral(DEVCORE_LIBRARY_PATH), folder), nodeList(nodes::NodeListState{}) {
        engine::testing::runTask(stack.openDatabase());
        repository = std::make_unique<db::OutboundRepository>(stack.database());
    }
    shell::ProxySelectorEditing editing() {
        return {stack.database(), nodes::SelectorEditorServices{*repository, nodeList, stack.messages}};
    }
    // As the database holds it at first.
    static x::SelectorConfig storedConfig() {
        x::SelectorConfig config;
        config.set_tag("代理");
        config.mutable_filter()->set_all(true);
        config.set_strategy(x::SelectorConfig::LEAST_PING);
        config.set_balancestrategy(x::SelectorConfig::MEMORY);
        return config;
    }

    core::testing::DevcoreStack stack;
    PictureNodeList nodeList;
    std::unique_ptr<db::OutboundRepository> repository;
};

bool takeShot(const shell::screenshots::Shot& shot, int width, const LanguageChoice& language, const Look& look,
              const QString& folder, const QString& supportFolder, ProxySelectorStandIns& proxySelector) {
    settings::SettingsStore settings(supportFolder);
    settings.setThemeMode(look.mode);
    settings::LanguageController languageController(settings, QStringList{QStringLiteral("en-US")});
    languageController.chooseLanguage(language.language);
    shell::testing::FakeConnectionHolder holder;
    const bool automatic = shot.name == QLatin1String("home/auto");
    holder.change([automatic](core::ConnectionControllerState& s) {
        s.proxySelectorConfig = ProxySelectorStandIns::storedConfig();
        if (automatic) s.proxySelectorMode = settings::ProxySelectorMode::auto_;
    });
    shell::testing::RecordingNodeSelection selection;
    shell::testing::FixedCustomRouteModes modes;
    SettingsStandIns standIns;
    shell::screenshots::ShotAuthService auth(shot.name.endsWith(QLatin1String("signed-in")));
    account::AuthController authController(auth);
    engine::testing::FakeClock clock;
    const shell::AccountPageServices account{&auth, &authController, &clock, false};
    shell::PageFactory pages;
    pages.setBranch(shell::NaviDestination::settings,
                    shell::settingsPages({settings, languageController, standIns.core, standIns.logSharing,
                                          standIns.urls, standIns.clipboard, &standIns.debugLogs, nullptr, {},
                                          QStringLiteral(":/"), account}));
    shell::AppRoot root(settings, languageController, shell::HomeServices{holder, selection, modes, false, {}, nullptr, proxySelector.editing()},
                        std::move(pages));
    root.show();
    // Resized once shown, so the layouts run at the final width.
    root.resize(width, 800);
    engine::testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    root.navigator().go(shot.location);
    if (shot.open) {
        engine::testing::drainEvents();
        shot.open(root);
    }
    engine::testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(150));
    const QString stem = QStringLiteral("%1-%2-%3").arg(width).arg(language.name, look.name);
    const QString file =
        QDir(folder).filePath((shot.file.isEmpty() ? stem : shot.file + QLatin1Char('-') + stem) + QStringLiteral(".png"));
    const QPixmap picture = shot.take ? shot.take(root) : root.grab();
    return engine::testing::savePicture(picture, file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);
    QTemporaryDir support;
    QTemporaryDir databaseFolder;
    if (!support.isValid() || !databaseFolder.isValid()) return 1;
    ProxySelectorStandIns proxySelector(databaseFolder.path());

    const QList<shell::screenshots::Shot> all = shell::screenshots::allShots();
    QList<shell::screenshots::Shot> shots;
    for (int i = 2; i < argc; ++i) {
        const QList<shell::screenshots::Shot> named = shell::screenshots::shotsNamed(all, QString::fromLocal8Bit(argv[i]));
        if (named.isEmpty()) {
            std::fprintf(stderr, "no page is named %s\n", argv[i]);
            return 2;
        }
        shots += named;
    }
    if (argc <= 2) shots = all;

    const Look looks[] = {{"light", settings::ThemeMode::light}, {"dark", settings::ThemeMode::dark}};
    const LanguageChoice languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};
    int failures = 0;
    for (const shell::screenshots::Shot& shot : shots) {
        for (const int width : shot.widths) {
            for (const LanguageChoice& language : languages) {
                for (const Look& look : looks) {
                    if (!takeShot(shot, width, language, look, folder, support.path(), proxySelector)) ++failures;
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
