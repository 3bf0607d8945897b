#pragma once

#include "RoutingSegments.h"

#include <QWidget>

#include <functional>
#include <map>

class QStackedWidget;

namespace ui {
class ChoiceChips;
}

namespace routing {

// The simple face on a narrow window: chips choose which of the side's three editors shows; all
// three are made at once and kept.
class SimpleRoutingView final : public QWidget {
    Q_OBJECT
public:
    using EditorFactory = std::function<QWidget*(RouteCategory, const QString& setName, bool labelled, QWidget*)>;

    SimpleRoutingView(SimpleRoutePageSegment side, const EditorFactory& makeEditor,
                      const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    RouteCategory category() const { return m_category; }
    QWidget* shownEditor() const;
    ui::ChoiceChips* chips() const { return m_chips; }

private:
    void choose(RouteCategory category);

    RouteCategory m_category = RouteCategory::domain;
    ui::ChoiceChips* m_chips;
    QStackedWidget* m_editors;
    std::map<RouteCategory, QWidget*> m_byCategory;
};

} // namespace routing
