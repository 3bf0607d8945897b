/*
 * Keeps a row of chips and a stack of three pages on the same category. A clicked chip reports its
 * key as text, which is cast back to a category and given to choose; choose records it, marks the
 * chip and raises the page. The pages are made once in the constructor, so a switch only changes
 * which one is visible.
 */
#include "SetsTab.h"

#include "GeoSetsPage.h"

#include "ChoiceChips.h"
#include "MakeChild.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace routing {

namespace {
// The order in which retranslate hands over the chips. A category added here also needs a case in
// choose, or its chip would raise no page.
constexpr RouteCategory kSetCategories[] = {RouteCategory::domain, RouteCategory::app, RouteCategory::ip};
QString categoryKey(RouteCategory category) { return QString::number(static_cast<int>(category)); }
} // namespace

SetsTab::SetsTab(RoutingViewServices services, AppSetsPage::AskName askName, const settings::AppLocalizations& texts,
                 QWidget* parent)
    : QWidget(parent), m_chips(ui::makeChild<ui::ChoiceChips>(this)), m_pages(ui::makeChild<QStackedWidget>(this)),
      m_domain(ui::makeChild<DomainSetsPage>(m_pages, services, texts)),
      m_app(ui::makeChild<AppSetsPage>(m_pages, services, std::move(askName), texts)),
      m_ip(ui::makeChild<IpSetsPage>(m_pages, services, texts)) {
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_chips, 0, Qt::AlignLeft);
    column->addWidget(m_pages, 1);
    m_pages->addWidget(m_domain);
    m_pages->addWidget(m_app);
    m_pages->addWidget(m_ip);
    connect(m_chips, &ui::ChoiceChips::chipClicked, this,
            [this](const QString& key) { choose(static_cast<RouteCategory>(key.toInt())); });
    // This gives the chips their keys, so it comes before choose, which selects one by key.
    retranslate(texts);
    choose(RouteCategory::domain);
}

void SetsTab::retranslate(const settings::AppLocalizations& texts) {
    for (const RouteCategory category : kSetCategories)
        m_chips->setChip(categoryKey(category), categoryLabel(category, texts));
    m_chips->setSelected(categoryKey(m_category));
    m_domain->retranslate(texts);
    m_app->retranslate(texts);
    m_ip->retranslate(texts);
}

QWidget* SetsTab::shownPage() const { return m_pages->currentWidget(); }

void SetsTab::choose(RouteCategory category) {
    m_category = category;
    m_chips->setSelected(categoryKey(category));
    switch (category) {
    case RouteCategory::domain: m_pages->setCurrentWidget(m_domain); break;
    case RouteCategory::app: m_pages->setCurrentWidget(m_app); break;
    case RouteCategory::ip: m_pages->setCurrentWidget(m_ip); break;
    }
}

} // namespace routing
