#include "NearestNavigator.h"

#include "AppRoot.h"
#include "Page.h"
#include "SettingsPaneStack.h"
#include "UrlLauncher.h"

namespace shell {

namespace {
template <typename T>
T* enclosing(const QWidget* from) {
    for (QWidget* at = from ? from->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (auto* found = qobject_cast<T*>(at)) return found;
    }
    return nullptr;
}
} // namespace

AppRoot* findAppRoot(const QWidget* from) { return enclosing<AppRoot>(from); }

SettingsPaneStack* enclosingPane(const QWidget* from) { return enclosing<SettingsPaneStack>(from); }

void openLink(platform::UrlLauncher& urls, const QUrl& url, const QWidget& from) {
    if (urls.openUrl(url)) return;
    AppRoot* root = findAppRoot(&from);
    if (!root) return;
    const QString address = url.toDisplayString();
    root->showMessage(root->texts().text(QStringLiteral("无法打开 ") + address + QStringLiteral("：没有可以打开它的浏览器或邮件程序"),
                                         QStringLiteral("Cannot open ") + address +
                                             QStringLiteral(": no browser or mail program takes it")));
}

bool pushOnNearestNavigator(const QWidget& from, std::unique_ptr<ui::Page> page) {
    if (SettingsPaneStack* pane = enclosingPane(&from)) {
        pane->push(std::move(page));
        return true;
    }
    AppRoot* root = findAppRoot(&from);
    return root && root->navigator().openPage(std::move(page));
}

} // namespace shell
