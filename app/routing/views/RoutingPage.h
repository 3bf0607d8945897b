#pragma once

#include "RoutingSegments.h"

#include "Page.h"

#include <functional>
#include <map>

class QPushButton;
class QStackedWidget;

namespace settings {
class SettingsStore;
}
namespace ui {
class ChoiceChips;
class WindowWidthModel;
} // namespace ui

namespace routing {

// The views the routing page hosts, made by whoever owns their services. Each is made once and
// lives as long as the page.
struct RoutingPageViews {
    // The entry editor of one category of a set; labelled in the wide stack, not in the narrow view.
    std::function<QWidget*(RouteCategory category, const QString& setName, bool labelled, QWidget* parent)> entryEditor;
    std::function<QWidget*(AdvancedRoutePageSegment tab, QWidget* parent)> advancedView;
    // Re-texts the views made above, which live inside `page`; empty: they keep their texts.
    std::function<void(QWidget& page, const settings::AppLocalizations& texts)> retranslateViews{};
};

// The routing branch's page: the simple face edits the custom proxy or direct entries, the
// advanced face shows the policy's tabs. It holds only its switches; the hosted views write.
class RoutingPage final : public ui::Page {
    Q_OBJECT
public:
    RoutingPage(RoutingPageViews views, settings::SettingsStore& settings, const ui::WindowWidthModel& width,
                const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts) override;

    bool isAdvanced() const { return m_advanced; }
    SimpleRoutePageSegment side() const { return m_side; }
    AdvancedRoutePageSegment tab() const { return m_tab; }
    // The view the body shows now.
    QWidget* shownBody() const;
    QPushButton* faceSwitch() const { return m_faceSwitch; }
    ui::ChoiceChips* segments() const { return m_segments; }

private:
    void switchFace();
    void chooseSegment(const QString& key);
    void applyLayout();
    QWidget* simpleBody(SimpleRoutePageSegment side, bool narrow);

    RoutingPageViews m_views;
    settings::SettingsStore& m_settings;
    const ui::WindowWidthModel& m_width;
    settings::AppLocalizations m_texts;
    bool m_advanced;
    SimpleRoutePageSegment m_side = SimpleRoutePageSegment::proxy;
    AdvancedRoutePageSegment m_tab = AdvancedRoutePageSegment::mode;

    ui::ChoiceChips* m_segments;
    QPushButton* m_faceSwitch;
    QStackedWidget* m_body;
    std::map<AdvancedRoutePageSegment, QWidget*> m_advancedViews;
    std::map<std::pair<SimpleRoutePageSegment, bool>, QWidget*> m_simpleBodies;  // by side and narrowness
};

} // namespace routing
