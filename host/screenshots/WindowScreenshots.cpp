// Renders the whole client window at its default 800 by 600, over the real services and the
// development core in a throwaway home, for every page and main editor, in English and
// Chinese, light and dark: <folder>/<page>-<language>-<theme>.png. An editor that opens as a
// dialog is drawn over the window where it opens; one that does not fit inside the window is
// also saved alone as <page>-dialog-<language>-<theme>.png. The names after the folder pick
// the pages; none takes every page.

#include "ShotClient.h"
#include "ShotSeed.h"
#include "WindowShots.h"

#include "DesktopApp.h"
#include "DesktopWindow.h"
#include "SettingsTypes.h"
#include "fakes/MemorySecureStore.h"

#include "GrpcRuntime.h"
#include "SavePicture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

struct Look {
    const char* name;
    settings::ThemeMode mode;
};
struct LanguageChoice {
    const char* name;
    settings::Language language;
};

QList<QDialog*> shownDialogs() {
    QList<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialogs.append(dialog);
    return dialogs;
}

// The window as the user sees it, with the dialogs that show over it; `alone` gets each dialog
// that reaches past the window.
QPixmap windowPicture(QWidget& window, QList<QPixmap>& alone) {
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (QDialog* dialog : shownDialogs()) {
        const QPixmap box = dialog->grab();
        QRect place(dialog->geometry().topLeft() - window.geometry().topLeft(), dialog->size());
        if (!picture.rect().intersects(place)) place.moveCenter(picture.rect().center());
        painter.drawPixmap(place.topLeft(), box);
        if (!picture.rect().contains(place)) alone.append(box);
    }
    return picture;
}

void closeOpened() {
    for (QDialog* dialog : shownDialogs()) dialog->reject();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) menu->close();
    engine::testing::processEventsFor(200ms);
}

int takeShots(const QDir& home, platform::fakes::MemorySecureStore& secrets, const QList<host::WindowShot>& shots, const LanguageChoice& language, const Look& look,
              const QDir& folder) {
    host::ShotClient client(home, secrets, language.language, look.mode);
    if (!client.start()) {
        std::fprintf(stderr, "the client did not start (%s, %s)\n", language.name, look.name);
        return static_cast<int>(shots.size());
    }
    QWidget& window = *client.desktop().window();
    int failures = 0;
    for (const host::WindowShot& shot : shots) {
        if (!shot.open(client)) {
            std::fprintf(stderr, "%s: not opened (%s, %s)\n", qPrintable(shot.name), language.name, look.name);
            ++failures;
        }
        // Editors load their data and lay out; snack bars of the step show as they would.
        engine::testing::processEventsFor(700ms);
        const QString stem = QStringLiteral("-%1-%2.png").arg(QLatin1String(language.name), QLatin1String(look.name));
        QList<QPixmap> alone;
        if (!engine::testing::savePicture(windowPicture(window, alone), folder.filePath(shot.name + stem))) ++failures;
        for (const QPixmap& dialog : alone)
            if (!engine::testing::savePicture(dialog, folder.filePath(shot.name + QStringLiteral("-dialog") + stem)))
                ++failures;
        closeOpened();
    }
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ombrix"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString folderPath =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/window-800x600");
    QDir().mkpath(folderPath);
    const QDir folder(folderPath);

    const QList<host::WindowShot> all = host::windowShots();
    QList<host::WindowShot> shots;
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const qsizetype before = shots.size();
        for (const host::WindowShot& shot : all)
            if (shot.name == name) shots.append(shot);
        if (shots.size() == before) {
            std::fprintf(stderr, "no page is named %s\n", argv[i]);
            return 2;
        }
    }
    if (argc <= 2) shots = all;

    core_api::GrpcRuntime grpc;
    QTemporaryDir homeFolder;
    const QDir home(homeFolder.path());
    if (!homeFolder.isValid() || !host::ShotClient::prepareHome(home)) return 1;
    platform::fakes::MemorySecureStore secrets;
    {
        // A run of its own, so the seeding's messages are gone from the pictures.
        host::ShotClient client(home, secrets, settings::Language::en, settings::ThemeMode::light);
        if (!client.start() || !host::seedHome(client)) return 1;
    }

    const Look looks[] = {{"light", settings::ThemeMode::light}, {"dark", settings::ThemeMode::dark}};
    const LanguageChoice languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};
    int failures = 0;
    for (const LanguageChoice& language : languages)
        for (const Look& look : looks) failures += takeShots(home, secrets, shots, language, look, folder);
    return failures == 0 ? 0 : 1;
}
