#include "RoutingPages.h"

#include "AppListEditor.h"
#include "DomainListEditor.h"
#include "IpListEditor.h"
#include "RoutingPage.h"
#include "SetNameDialog.h"
#include "SetsTab.h"

#include "CoreRoutingPorts.h"
#include "EntryActions.h"
#include "SetActions.h"

#include "Card.h"
#include "MakeChild.h"
#include "WindowWidthModel.h"

#include <QLabel>

namespace routing {

struct RoutingPages::Shared {
    explicit Shared(RoutingPageServices given)
        : services(std::move(given)), geo(services.coreController),
          entries(services.database, geo, services.messages), sets(services.database, services.messages) {}

    RoutingViewServices viewServices() { return {services.database, entries, sets, services.place}; }

    RoutingPageServices services;
    CoreGeoDomains geo;
    EntryActions entries;
    SetActions sets;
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
        return nullptr;
    };
    views.advancedView = [shared, services, askName, texts](AdvancedRoutePageSegment tab, QWidget* parent) -> QWidget* {
        switch (tab) {
        case AdvancedRoutePageSegment::set: return ui::makeChild<SetsTab>(parent, services, askName, texts);
        case AdvancedRoutePageSegment::mode: return placeholder(parent, QStringLiteral("routeModesPlaceholder"));
        case AdvancedRoutePageSegment::selector: return placeholder(parent, QStringLiteral("selectorsPlaceholder"));
        case AdvancedRoutePageSegment::dns: return placeholder(parent, QStringLiteral("dnsServersPlaceholder"));
        }
        return nullptr;
    };
    views.retranslateViews = [](QWidget& page, const settings::AppLocalizations& next) {
        for (auto* editor : page.findChildren<DomainListEditor*>()) editor->retranslate(next);
        for (auto* editor : page.findChildren<IpListEditor*>()) editor->retranslate(next);
        for (auto* editor : page.findChildren<AppListEditor*>()) editor->retranslate(next);
        for (auto* tab : page.findChildren<SetsTab*>()) tab->retranslate(next);
    };
    const std::optional<RoutingEditorPlace> place = shared->services.place ? shared->services.place() : std::nullopt;
    const ui::WindowWidthModel& width = place ? place->width : shared->unknownWidth;
    return std::make_unique<RoutingPage>(std::move(views), shared->services.settings, width, texts);
}

RoutingPages routingPages(RoutingPageServices services) { return RoutingPages(std::move(services)); }

} // namespace routing
