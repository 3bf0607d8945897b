// Renders the Mode tab (a built-in and a custom mode), the router and DNS rule forms, the new
// route mode dialog, the DNS tab and the DNS server form offscreen, in windows 800 and 500 wide,
// in both languages, light and dark, and saves each as
// <folder>/<name>-<width>-<language>-<theme>.png.

#include "DnsRuleLists.h"
#include "DnsServersView.h"
#include "RouteModesView.h"
#include "CollapsibleSection.h"
#include "RouterRuleFormView.h"
#include "RouterRuleLists.h"

#include "RoutingPorts.h"

#include "DnsServerActions.h"
#include "DnsServers.h"
#include "RouteModeActions.h"

#include "AppDatabase.h"
#include "ChoiceChips.h"
#include "Detach.h"
#include "EditorPageHost.h"
#include "MakeChild.h"
#include "RecordingSinks.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowWidthModel.h"

#include "SavePicture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using engine::testing::processEventsFor;

// The route mode actions need a receiver for changed and deleted modes; nothing here listens, so
// both notices are dropped.
class SilentNotices final : public routing::RouteModeNotices {
public:
    void customRouteModeUpdated(core::CustomRouteMode) override {}
    void customRouteModeDeleted(core::CustomRouteMode) override {}
};

// The window the tabs and their editors are shown in, as the root makes it.
struct Window {
    // The stack is in no layout, so it gets the window's size by hand. Root is shown before a tab
    // is added, because grab and close look for widgets that are visible, and a child of a hidden
    // window is not.
    Window(int width, settings::Language language, bool dark) {
        const QPalette palette = ui::themePalette(dark);
        QApplication::setPalette(palette);
        root.setAutoFillBackground(true);
        root.setStyleSheet(ui::themeStyleSheet(palette));
        root.setFont(ui::themeFont(language, QApplication::font()));
        root.resize(width, 760);
        stack->resize(width, 760);
        root.show();
        widthModel.setWidth(width);
    }
    // Refers to this window's own parts, so a tab built with it must not outlive the window. The
    // tabs below are children of the stack and go with it.
    routing::RoutingEditorPlace place() { return {root, widthModel, pages}; }
    void show(QWidget* tab) {
        stack->addWidget(tab);
        stack->setCurrentWidget(tab);
        processEventsFor(std::chrono::milliseconds(300));
    }
    // The editor or dialog as shown, else the whole window.
    QPixmap grab() {
        // Time for a form opened just before the call to appear; without it the window behind
        // could be taken instead.
        processEventsFor(std::chrono::milliseconds(200));
        for (const char* name : {"editorDialog", "newRouteModeDialog"}) {
            // The visibility check passes over a dialog that was closed but still exists as a
            // child of root.
            if (auto* dialog = root.findChild<QDialog*>(QString::fromLatin1(name)); dialog && dialog->isVisible()) {
                // At least 480 wide, and at most 520 by 720. A hint of 400 by 900 becomes 480 by
                // 720, and one of 600 by 300 becomes 520 by 300.
                dialog->resize(dialog->sizeHint().expandedTo(QSize(480, 0)).boundedTo(QSize(520, 720)));
                processEventsFor(std::chrono::milliseconds(50));
                return dialog->grab();
            }
        }
        return root.grab();
    }
    // Brings a field near the top of the editor. The wait lets newly opened sections be laid out,
    // since the position is read from the layout. A field at 300 in the content scrolls to 290,
    // leaving a 10-pixel gap; one at 4 gives -6, which the scroll bar clamps to its minimum.
    // Without a scroll area or a field nothing moves.
    void scrollTo(QWidget* field) {
        processEventsFor(std::chrono::milliseconds(100));
        auto* scroll = root.findChild<QScrollArea*>(QStringLiteral("editorScroll"));
        if (!scroll || !field) return;
        scroll->verticalScrollBar()->setValue(field->mapTo(scroll->widget(), QPoint(0, 0)).y() - 10);
    }
    // Clicks the first visible button of the three and stops, so one call dismisses one form,
    // whether it opened as a dialog or as a page.
    void close() {
        for (const char* name : {"editorCancel", "backButton", "routeModeCancel"}) {
            if (auto* button = root.findChild<QAbstractButton*>(QString::fromLatin1(name)); button && button->isVisible()) {
                button->click();
                break;
            }
        }
        processEventsFor(std::chrono::milliseconds(50));
    }

    // The order of these members matters: root must exist before the stack that is its child, and
    // the stack before the page host that refers to it.
    QWidget root;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&root);
    ui::WindowWidthModel widthModel;
    ui::StackedEditorPageHost pages{*stack};
};

// Carries a domain tag, a root domain and an inbound tag, so that the two sections opened for the
// conditions picture have something in them.
x::RuleConfig sampleRule() {
    x::RuleConfig rule;
    rule.set_rulename("Streaming via proxy");
    rule.set_selectortag("代理");
    rule.add_domaintags("geosite:netflix");
    auto* domain = rule.add_geodomains();
    domain->set_type(x::common::geo::Domain::RootDomain);
    domain->set_value("example.com");
    rule.add_inboundtags("socks-in");
    return rule;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/routing");
    QDir().mkpath(folder);
    QTemporaryDir support;
    if (!support.isValid()) return 1;
    db::AppDatabase database(support.path(), db::silentEnvironment(support.path()));
    core::testing::RecordingMessageHost messages;
    SilentNotices notices;
    routing::RouteModeActions routeModes(database, notices, messages);
    routing::DnsServerActions dnsServers(database, messages);

    // A custom mode copied from the white list, with one rule of its own on top, and two servers.
    const auto added = QCoro::waitFor(routeModes.add(
        routing::NewRouteModeChoice{QStringLiteral("Gaming"), settings::DefaultRouteMode::white}));
    // The later steps need the new mode's id and rules, so the run ends here without them.
    if (!added) return 1;
    db::CustomRouteMode custom = *added;
    *custom.routerConfig.mutable_rules()->Add() = sampleRule();
    // The new rule was appended last and is swapped forward one place at a time, which keeps the
    // others in order: A B C S becomes A B S C, then A S B C, then S A B C. It has to be first
    // because rule 0 is the one opened below.
    for (int i = custom.routerConfig.rules_size() - 1; i > 0; --i) custom.routerConfig.mutable_rules()->SwapElements(i, i - 1);
    QCoro::waitFor(routeModes.save(custom));
    x::DnsServerConfig doh;
    doh.set_name("Cloudflare DoH");
    doh.mutable_dohdnsserver()->set_url("https://1.1.1.1/dns-query");
    doh.set_clientip("203.0.113.7");
    QCoro::waitFor(dnsServers.add(doh, routing::defaultDnsServers()));
    x::DnsServerConfig tls;
    tls.set_name("Quad9 TLS");
    tls.mutable_tlsdnsserver()->add_addresses("9.9.9.9:853");
    tls.mutable_tlsdnsserver()->add_addresses("149.112.112.112:853");
    QCoro::waitFor(dnsServers.add(tls, routing::defaultDnsServers()));

    int failures = 0;
    // Builds names such as "dns-500-zh-dark.png" and counts a failed save instead of stopping.
    const auto save = [&](const QPixmap& picture, const char* name, int width, const char* language, const char* theme) {
        const QString file =
            QDir(folder).filePath(QStringLiteral("%1-%2-%3-%4.png").arg(QLatin1String(name)).arg(width).arg(
                QLatin1String(language), QLatin1String(theme)));
        if (!engine::testing::savePicture(picture, file)) ++failures;
    };
    const struct {
        const char* name;
        settings::Language language;
    } languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};

    // Eight passes of eight pictures, 64 in all: six from the Mode tab and two from the DNS tab.
    // The conditions picture is left out when the rule form is not found.
    for (const int width : {800, 500}) {
        for (const auto& language : languages) {
            for (const bool dark : {false, true}) {
                const char* theme = dark ? "dark" : "light";
                const settings::AppLocalizations texts(language.language);
                {
                    Window window(width, language.language, dark);
                    auto* modes = ui::makeChild<routing::RouteModesView>(window.stack, database, routeModes,
                                                                         window.place(), texts);
                    window.show(modes);
                    save(window.grab(), "mode-black", width, language.name, theme);
                    // The chip is found by the custom mode's id. Showing the tab again afterwards
                    // gives the click 300 ms of events before the picture.
                    modes->chips()->chip(routing::RouteModesView::chipKey(custom.id))->click();
                    window.show(modes);
                    save(window.grab(), "mode-custom", width, language.name, theme);
                    // Detached and not waited for: the form has to stay open while it is pictured,
                    // and the close call further down dismisses it.
                    engine::detach(modes->customRules()->editRouterRule(0), QStringLiteral("screenshot"));
                    save(window.grab(), "router-rule-form", width, language.name, theme);
                    if (auto* form = window.root.findChild<routing::RouterRuleFormView*>()) {
                        // Both sections are opened before scrolling, since opening one can move
                        // the other.
                        for (auto section : {routing::ConditionSection::inbound, routing::ConditionSection::domain})
                            form->section(section)->titleButton()->click();
                        window.scrollTo(form->section(routing::ConditionSection::inbound));
                        save(window.grab(), "router-rule-form-conditions", width, language.name, theme);
                    }
                    // Each form is closed before the next opens, or grab could find the earlier
                    // dialog and picture that one again.
                    window.close();
                    engine::detach(modes->customRules()->dnsRules()->editDnsRule(0), QStringLiteral("screenshot"));
                    save(window.grab(), "dns-rule-form", width, language.name, theme);
                    window.close();
                    modes->addButton()->click();
                    save(window.grab(), "new-route-mode", width, language.name, theme);
                    window.close();
                }
                {
                    // A new window for the DNS tab, so no form or page of the Mode tab is left in
                    // its stack.
                    Window window(width, language.language, dark);
                    auto* dns = ui::makeChild<routing::DnsServersView>(window.stack, dnsServers, window.place(), texts);
                    window.show(dns);
                    save(window.grab(), "dns", width, language.name, theme);
                    engine::detach(dns->editDnsServer(3), QStringLiteral("screenshot"));
                    save(window.grab(), "dns-server-form", width, language.name, theme);
                    window.close();
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
