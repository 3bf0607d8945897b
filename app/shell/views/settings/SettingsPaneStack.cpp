#include "SettingsPaneStack.h"

#include "Page.h"

namespace shell {

SettingsPaneStack::SettingsPaneStack(std::unique_ptr<ui::Page> root, QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("settingsPane"));
    push(std::move(root));
}

void SettingsPaneStack::push(std::unique_ptr<ui::Page> page) {
    ui::Page* shown = page.release();  // owned by the stack from here on
    addWidget(shown);
    setCurrentWidget(shown);
    connect(shown, &ui::Page::backRequested, this, [this, shown] {
        if (currentWidget() == shown) pop();
    });
}

void SettingsPaneStack::pop() {
    if (count() <= 1) {
        emit rootPopped();
        return;
    }
    QWidget* top = widget(count() - 1);
    // The page below shows first, and the stack gives the keyboard back to where it was there;
    // the focused page hidden first would hand it on to the window's first stop.
    setCurrentIndex(count() - 2);
    removeWidget(top);
    // Deleted later: the pop may come from a slot of the page itself.
    top->deleteLater();
}

void SettingsPaneStack::popToRoot() {
    while (count() > 1) pop();
}

ui::Page* SettingsPaneStack::currentPage() const { return qobject_cast<ui::Page*>(currentWidget()); }

void SettingsPaneStack::retranslate(const settings::AppLocalizations& texts) {
    for (int i = 0; i < count(); ++i) {
        if (auto* page = qobject_cast<ui::Page*>(widget(i))) page->retranslate(texts);
    }
}

} // namespace shell
