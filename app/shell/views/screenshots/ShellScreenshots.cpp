// Renders the client's views offscreen at the three layout widths, in both languages and both
// themes, and saves each as <folder>/<width>-<language>-<theme>.png.

#include "AppRoot.h"
#include "FakeHolders.h"
#include "LanguageController.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);
    QTemporaryDir support;
    if (!support.isValid()) return 1;

    struct Look {
        const char* name;
        settings::ThemeMode mode;
    };
    const Look looks[] = {{"light", settings::ThemeMode::light}, {"dark", settings::ThemeMode::dark}};
    const struct {
        const char* name;
        settings::Language language;
    } languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};

    int failures = 0;
    for (const int width : {1700, 1000, 500}) {
        for (const auto& language : languages) {
            for (const Look& look : looks) {
                settings::SettingsStore settings(support.path());
                settings.setThemeMode(look.mode);
                settings::LanguageController languageController(settings, QStringList{QStringLiteral("en-US")});
                languageController.chooseLanguage(language.language);
                shell::testing::FakeConnectionHolder holder;
                shell::testing::RecordingNodeSelection selection;
                shell::testing::FixedCustomRouteModes modes;
                shell::AppRoot root(settings, languageController,
                                    shell::HomeServices{holder, selection, modes, false, {}});
                root.show();
                // Resized once shown, so the layouts run at the final width.
                root.resize(width, 800);
                engine::testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(150));
                const QString file = QDir(folder).filePath(
                    QStringLiteral("%1-%2-%3.png").arg(width).arg(language.name, look.name));
                if (!root.grab().save(file)) {
                    std::fprintf(stderr, "could not write %s\n", file.toLocal8Bit().constData());
                    ++failures;
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
