/*
 * Builds the routing page and supplies the views it hosts. One Shared object holds the services
 * and the action objects, and every copy of RoutingPages points to it. Each call of page() wraps
 * it in functions that RoutingPage calls back: advancedView while the page is being constructed,
 * entryEditor whenever a body of the simple face is first needed, and retranslateViews on a change
 * of language. Parts that need the window fall back to a placeholder or to a model without a width
 * while no place is available.
 */
#include "RoutingPages.h"

#include "AppListEditor.h"
#include "DomainListEditor.h"
#include "IpListEditor.h"
#include "RoutingPage.h"
#include "RoutingRuleTabs.h"
#include "SetNameDialog.h"
#include "SetsTab.h"

#include "CoreRoutingPorts.h"
#include "DnsServerActions.h"
#include "EntryActions.h"
#include "RouteModeActions.h"
#include "RoutingPorts.h"
#include "SetActions.h"

#include "Card.h"
#include "MakeChild.h"
#include "WindowWidthModel.h"

#include <QLabel>
#include <QPointer>

#include <vector>

namespace routing {

namespace {

// A tunnel that is told nothing, for a program that gives no notices.
class NoRouteModeNotices final : public RouteModeNotices {
public:
    void customRouteModeUpdated(core::CustomRouteMode) override {}
    void customRouteModeDeleted(core::CustomRouteMode) override {}
};

} // namespace

// Members are initialized in the order they are declared, and the order matters: services comes
// first because the actions are built from its references, and noNotices and geo come before the
// actions that are handed them. Keep that order when adding a member.
struct RoutingPages::Shared {
    explicit Shared(RoutingPageServices given)
        : services(std::move(given)), geo(services.coreController),
          entries(services.database, geo, services.messages), sets(services.database, services.messages),
          routeModes(services.database, services.routeModeNotices ? *services.routeModeNotices : noNotices,
                     services.messages),
          dnsServers(services.database, services.messages) {}

    // The result refers to entries and sets inside this object, so whoever keeps it must also keep
    // the Shared alive; the lambdas in page() do so by capturing both.
    RoutingViewServices viewServices() { return {services.database, entries, sets, services.place}; }
    RoutingTabServices tabServices(const RoutingEditorPlace& place) {
        return {services.database, routeModes, dnsServers, place};
    }

    RoutingPageServices services;
    // Handed to routeModes when services.routeModeNotices is null, so that the actions are given a
    // valid reference in either case.
    NoRouteModeNotices noNotices;
    CoreGeoDomains geo;
    EntryActions entries;
    SetActions sets;
    RouteModeActions routeModes;
    DnsServerActions dnsServers;
    ui::WindowWidthModel unknownWidth;  // before the window has its views: no width yet
};

namespace {

// A tab whose view is not part of this branch yet.
QWidget* placeholder(QWidget* parent, const QString& name) {
    auto* label = ui::makePlainLabel(parent, name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

RoutingPages::RoutingPages(RoutingPageServices services) : m_shared(std::make_shared<Shared>(std::move(services))) {}

std::unique_ptr<ui::Page> RoutingPages::page(const settings::AppLocalizations& texts) const {
    // The lambdas below capture this pointer rather than the RoutingPages object, so a page can go
    // on making views after the factory that built it is gone.
    const std::shared_ptr<Shared> shared = m_shared;
    const RoutingViewServices services = shared->viewServices();
    AppSetsPage::AskName askName = shared->services.askName ? shared->services.askName : &setNameDialog;
    RoutingPageViews views;
    // Each view's maker keeps the actions alive as long as the page that holds it.
    views.entryEditor = [shared, services, texts](RouteCategory category, const QString& setName, bool labelled,
                                          QWidget* parent) -> QWidget* {
        const EntryEditorOptions options{labelled, false};
        switch (category) {
        case RouteCategory::domain:
            return ui::makeChild<DomainListEditor>(parent, services.database, services.entries, setName, options, texts);
        case RouteCategory::app:
            return ui::makeChild<AppListEditor>(parent, services.database, services.entries, setName, options, texts);
        case RouteCategory::ip:
            return ui::makeChild<IpListEditor>(parent, services.database, services.entries, setName, options, texts);
        }
        // Reached only by a value outside the three enumerators, as each case returns.
        return nullptr;
    };
    // Shared by advancedView, which fills it, and retranslateViews, which reads it; each call of
    // page() gets its own list. QPointer turns null when its tab is destroyed, so the loop can
    // skip it.
    auto tabPages = std::make_shared<std::vector<QPointer<ui::Page>>>();
    views.advancedView = [shared, services, askName, texts, tabPages](AdvancedRoutePageSegment tab,
                                                                      QWidget* parent) -> QWidget* {
        // Asked when the tab is made, which happens in the RoutingPage constructor. Without a
        // place the Mode and DNS tabs become placeholders, and they stay so for the life of that
        // page because each tab is made once.
        const std::optional<RoutingEditorPlace> place =
            shared->services.place ? shared->services.place() : std::nullopt;
        switch (tab) {
        case AdvancedRoutePageSegment::set: return ui::makeChild<SetsTab>(parent, services, askName, texts);
        case AdvancedRoutePageSegment::mode:
            if (!place) return placeholder(parent, QStringLiteral("routeModesPlaceholder"));
            // emplace_back returns the stored QPointer, which converts to the plain pointer
            // returned here, so the tab is recorded and handed over in one step. The list does not
            // own it.
            return tabPages->emplace_back(makeRouteModesTab(shared->tabServices(*place), texts, parent));
        case AdvancedRoutePageSegment::selector:
            if (!shared->services.selectorsView) return placeholder(parent, QStringLiteral("selectorsPlaceholder"));
            return shared->services.selectorsView(*parent);
        case AdvancedRoutePageSegment::dns:
            if (!place) return placeholder(parent, QStringLiteral("dnsServersPlaceholder"));
            return tabPages->emplace_back(makeDnsServersTab(shared->tabServices(*place), texts, parent));
        }
        return nullptr;
    };
    // findChildren searches the whole tree below the page, so editors in hidden bodies of the
    // stack are re-texted too, not only those on show.
    views.retranslateViews = [tabPages](QWidget& page, const settings::AppLocalizations& next) {
        for (auto* editor : page.findChildren<DomainListEditor*>()) editor->retranslate(next);
        for (auto* editor : page.findChildren<IpListEditor*>()) editor->retranslate(next);
        for (auto* editor : page.findChildren<AppListEditor*>()) editor->retranslate(next);
        for (auto* tab : page.findChildren<SetsTab*>()) tab->retranslate(next);
        // The Mode and DNS tabs are pages of their own; the Selector tab follows the language itself.
        for (const QPointer<ui::Page>& tab : *tabPages)
            if (tab) tab->retranslate(next);
    };
    const std::optional<RoutingEditorPlace> place = shared->services.place ? shared->services.place() : std::nullopt;
    // RoutingPage keeps this as a reference, so the model has to outlive it. A page built before
    // there is a place stays with unknownWidth, even if a place turns up later.
    const ui::WindowWidthModel& width = place ? place->width : shared->unknownWidth;
    return std::make_unique<RoutingPage>(std::move(views), shared->services.settings, width, texts);
}

RoutingPages routingPages(RoutingPageServices services) { return RoutingPages(std::move(services)); }

} // namespace routing
