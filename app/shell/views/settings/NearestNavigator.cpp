/*
 * Finds the view that encloses a widget by walking up its parents, and uses that to open pages and
 * to report links that would not open. Pages prefer an enclosing settings pane over the window's
 * navigator.
 */
#include "NearestNavigator.h"

#include "AppRoot.h"
#include "Page.h"
#include "SettingsPaneStack.h"
#include "UrlLauncher.h"

#include "Detach.h"
#include "FailureText.h"
#include "Log.h"
#include "SnackBarQueue.h"

#include <QPointer>

namespace shell {

namespace {
template <typename T>
T* enclosing(const QWidget* from) {
    // Starts at the parent, so a widget is never its own enclosing view; a null start gives null.
    for (QWidget* at = from ? from->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (auto* found = qobject_cast<T*>(at)) return found;
    }
    return nullptr;
}
} // namespace

AppRoot* findAppRoot(const QWidget* from) { return enclosing<AppRoot>(from); }

SettingsPaneStack* enclosingPane(const QWidget* from) { return enclosing<SettingsPaneStack>(from); }

namespace {

// The address is taken by value because openLink returns while this coroutine still waits, and its
// caller's reference may be gone by then.
QCoro::Task<> open(platform::UrlLauncher& urls, QUrl url, QPointer<const QWidget> from) {
    const bool opened = co_await urls.openUrl(url);
    // The page may have closed while the desktop answered.
    if (opened || !from) co_return;
    AppRoot* root = findAppRoot(from);
    if (!root) co_return;
    const QString address = url.toDisplayString();
    engine::logError(QStringLiteral("no program opened ") + address);
    root->showCopyable(settings::cannotOpenLinkText(root->texts(), address), {address, settings::SnackBarCopy::Kind::address});
}

} // namespace

void openLink(platform::UrlLauncher& urls, const QUrl& url, const QWidget& from) {
    engine::detach(open(urls, url, QPointer<const QWidget>(&from)), QStringLiteral("open link"));
}

bool pushOnNearestNavigator(const QWidget& from, std::unique_ptr<ui::Page> page) {
    if (SettingsPaneStack* pane = enclosingPane(&from)) {
        pane->push(std::move(page));
        return true;
    }
    AppRoot* root = findAppRoot(&from);
    // Without a root the result is false and the page is destroyed with the parameter that still
    // owns it.
    return root && root->navigator().openPage(std::move(page));
}

} // namespace shell
