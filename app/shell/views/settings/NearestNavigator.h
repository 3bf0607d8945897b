#pragma once

#include <memory>

class QUrl;
class QWidget;

namespace platform {
class UrlLauncher;
}

namespace ui {
class Page;
}

namespace shell {

class AppRoot;
class SettingsPaneStack;

// The root view that `from` is shown in, or null.
AppRoot* findAppRoot(const QWidget* from);
// The right pane's navigator that `from` lies in, or null.
SettingsPaneStack* enclosingPane(const QWidget* from);
// Opens a page above the one `from` is on: inside the right pane when `from` lies in one, else
// on the window's navigator. False (and the page is dropped) when `from` is in no root view.
bool pushOnNearestNavigator(const QWidget& from, std::unique_ptr<ui::Page> page);
// Opens the address in the desktop's browser or mail program; when nothing takes it, the root
// view that `from` is shown in says so in its language.
void openLink(platform::UrlLauncher& urls, const QUrl& url, const QWidget& from);

} // namespace shell
