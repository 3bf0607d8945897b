/*
 * Checks that QtTranslations puts Qt's own texts into the language of a LanguageController,
 * follows its later changes and takes the texts away when destroyed. The probe is one string
 * looked up through QCoreApplication, so the test sees what Qt's own dialogs would.
 */
#include "QtTranslations.h"

#include "LanguageController.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;

// A text of Qt's own dialogs (the file dialog's buttons come from the same catalogue).
QString qtCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

TEST(QtTranslations, QtsOwnTextsFollowTheInterfacesLanguage) {
    QTemporaryDir dir;
    settings::SettingsStore store(dir.path());
    store.setLanguage(settings::Language::zh);
    settings::LanguageController language(store, {QStringLiteral("en-US")});
    {
        // The first lookup runs without a turn of the event loop, so the catalogue must be in
        // place when the constructor returns. Later changes get up to ten seconds of events.
        QtTranslations translations(language);
        ASSERT_TRUE(translations.isChineseLoaded()) << "qt6-translations-l10n is missing (scripts/setup installs it)";
        EXPECT_EQ(qtCancel(), QStringLiteral("取消"));
        language.chooseLanguage(settings::Language::en);
        EXPECT_TRUE(engine::testing::processEventsUntil([] { return qtCancel() == QStringLiteral("Cancel"); }, 10s));
        language.chooseLanguage(settings::Language::zh);
        EXPECT_TRUE(engine::testing::processEventsUntil([] { return qtCancel() == QStringLiteral("取消"); }, 10s));
    }
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel")) << "taken away with its owner";
}

} // namespace
} // namespace host
