#pragma once

#include "AppRoot.h"
#include "FakeHolders.h"
#include "LanguageController.h"
#include "PageFactory.h"
#include "RecordingDebugLogs.h"
#include "RecordingLogSharing.h"
#include "RecordingSettingsCore.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "SnackBarView.h"

#include "FakeClock.h"
#include "TestSupport.h"
#include "fakes/RecordingClipboard.h"
#include "fakes/RecordingUrlLauncher.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace shell::testing {

// A root with the settings pages over recording stand-ins, in the light theme. Each test makes
// its root at the width it needs; the settings file lives in a fresh folder.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<settings::SettingsStore>(dir.path());
        // Stored before any root exists, so a test does not depend on the desktop's own theme.
        settings->setThemeMode(settings::ThemeMode::light);
    }
    void TearDown() override { root.reset(); }

    // Collects the current values of the members, so a change to debugLogs or licenceRoot counts
    // from the next showRoot().
    SettingsPageServices services() {
        return SettingsPageServices{*settings, *language, core, logSharing, urls, clipboard, debugLogs, &snackBars,
                                    [this](const QString& message, const QString& detail) {
                                        reported.emplace_back(message, detail);
                                    },
                                    licenceRoot, accountServices};
    }
    // A shown root at `location`; the system's languages decide unless one is stored.
    void showRoot(int width, const QString& location, QStringList systemLanguages = {QStringLiteral("en-US")}) {
        // The old root was built on the old language controller, so it must be gone before that is
        // replaced.
        root.reset();
        language = std::make_unique<settings::LanguageController>(*settings, std::move(systemLanguages));
        PageFactory pages;
        pages.setBranch(NaviDestination::settings, settingsPages(services()));
        root = std::make_unique<AppRoot>(*settings, *language,
                                         HomeServices{holder, nodeSelection, customModes, false, {}, &snackBars},
                                         std::move(pages));
        root->resize(width, 700);
        root->show();
        engine::testing::drainEvents();
        // Being fatal, this ends showRoot() but not the test, which goes on with the root where it
        // is.
        ASSERT_TRUE(root->navigator().go(location));
        engine::testing::drainEvents();
    }
    // Takes the first visible match and passes over hidden ones, such as a page covered by
    // another. Without a name any object of type T matches; null means that none is visible.
    template <typename T>
    T* shown(const char* objectName = nullptr) {
        for (T* found : root->findChildren<T*>(objectName ? QString::fromLatin1(objectName) : QString())) {
            if (found->isVisible()) return found;
        }
        return nullptr;
    }
    QString snackBarText() { return root->snackBarView().text(); }

    QTemporaryDir dir;
    FakeConnectionHolder holder;
    RecordingNodeSelection nodeSelection;
    FixedCustomRouteModes customModes;
    RecordingSettingsCore core;
    RecordingLogSharing logSharing;
    RecordingDebugLogs recordingDebugLogs;
    // A pointer, unlike its neighbours, so that a test can set it to null for a build without
    // these operations.
    DebugLogActions* debugLogs = &recordingDebugLogs;
    platform::fakes::RecordingUrlLauncher urls;
    platform::fakes::RecordingClipboard clipboard;
    engine::testing::FakeClock clock;
    // Built on the clock, which therefore has to be declared above it.
    settings::SnackBarQueue snackBars{clock};
    std::vector<std::pair<QString, QString>> reported;
    QString licenceRoot = QStringLiteral(":/");
    AccountPageServices accountServices;
    // Members are destroyed in reverse order, so root, language and settings have to stay in this
    // order, below what they use.
    std::unique_ptr<settings::SettingsStore> settings;
    std::unique_ptr<settings::LanguageController> language;
    std::unique_ptr<AppRoot> root;
};

} // namespace shell::testing
