#pragma once

#include "AppRoot.h"
#include "FakeHolders.h"
#include "LanguageController.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace shell::testing {

// A shown root in English and the light theme, 1000 wide, over fake holders.
class RootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        prepare();
        showRoot(1000);
    }
    void prepare() {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<settings::SettingsStore>(dir.path());
        settings->setThemeMode(settings::ThemeMode::light);
        language = std::make_unique<settings::LanguageController>(*settings, QStringList{"en-US"});
    }
    // A new root, given its size before it is first shown, as a window with a stored size is.
    void showRoot(int width) {
        root.reset();
        makeRoot();
        root->resize(width, 700);
        root->show();
        engine::testing::drainEvents();
    }
    // Before the members of a derived fixture (a snack bar queue) go.
    void TearDown() override { root.reset(); }
    void makeRoot() {
        root = std::make_unique<AppRoot>(*settings, *language,
                                         HomeServices{holder, nodeSelection, customModes, false, {}, snackBars});
    }
    void resizeTo(int width) {
        root->resize(width, 700);
        engine::testing::drainEvents();
    }

    settings::SnackBarQueue* snackBars = nullptr;  // set before SetUp runs
    QTemporaryDir dir;
    FakeConnectionHolder holder;
    RecordingNodeSelection nodeSelection;
    FixedCustomRouteModes customModes;
    std::unique_ptr<settings::SettingsStore> settings;
    std::unique_ptr<settings::LanguageController> language;
    std::unique_ptr<AppRoot> root;
};

} // namespace shell::testing
