#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>

namespace shell {
class AppRoot;
}

namespace shell::screenshots {

// One picture of the views: opened at a location, then, when given, by what `open` does; `take`
// makes the picture (the root's by default). Saved as <file>-<width>-<language>-<theme>.png, or
// <width>-<language>-<theme>.png when file is empty.
struct Shot {
    QString name;
    QString file;
    QString location;
    QList<int> widths;
    std::function<void(AppRoot&)> open;
    std::function<QPixmap(AppRoot&)> take;
};

// Every shot, in the order they are taken: "home", then the settings pages ("setting/general",
// "setting/advanced/system-proxy", "setting/license-dialog", ...).
QList<Shot> allShots();

// The shots a name picks: the shot of that name, or every shot whose name begins with it and a
// "/" ("setting" picks all the settings pages).
QList<Shot> shotsNamed(const QList<Shot>& shots, const QString& name);

} // namespace shell::screenshots
