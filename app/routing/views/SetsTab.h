#pragma once

#include "AppSetsPage.h"
#include "RoutingSegments.h"
#include "RoutingViewServices.h"

#include "AppLocalizations.h"

#include <QWidget>

#include <map>

class QStackedWidget;

namespace ui {
class ChoiceChips;
}

namespace routing {

class GeoSetsPage;

// The Set tab of the advanced routing page: chips choose the domain, app or IP sets page. A page
// shown anew reads its lists again.
class SetsTab final : public QWidget {
    Q_OBJECT
public:
    SetsTab(RoutingViewServices services, AppSetsPage::AskName askName, const settings::AppLocalizations& texts,
            QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    RouteCategory category() const { return m_category; }
    ui::ChoiceChips* chips() const { return m_chips; }
    GeoSetsPage* domainPage() const { return m_domain; }
    GeoSetsPage* ipPage() const { return m_ip; }
    AppSetsPage* appPage() const { return m_app; }
    QWidget* shownPage() const;

private:
    void choose(RouteCategory category);

    RouteCategory m_category = RouteCategory::domain;
    ui::ChoiceChips* m_chips;
    QStackedWidget* m_pages;
    GeoSetsPage* m_domain;
    AppSetsPage* m_app;
    GeoSetsPage* m_ip;
};

} // namespace routing
