/*
 * Shows one of three entry editors for a side, picked by chips. The constructor asks the factory
 * for an editor per category and files it both in the stack and in a map; choose then looks the
 * category up in the map to raise its editor. Retranslating renames the chips only, not the
 * editors.
 */
#include "SimpleRoutingView.h"

#include "ChoiceChips.h"
#include "MakeChild.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace routing {
namespace {

constexpr RouteCategory kCategories[] = {RouteCategory::domain, RouteCategory::app, RouteCategory::ip};

// The enum's number as text, which the chipClicked handler casts back to the category.
QString keyOf(RouteCategory category) { return QString::number(static_cast<int>(category)); }

} // namespace

SimpleRoutingView::SimpleRoutingView(SimpleRoutePageSegment side, const EditorFactory& makeEditor,
                                     const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_chips(ui::makeChild<ui::ChoiceChips>(this)),
      m_editors(ui::makeChild<QStackedWidget>(this)) {
    auto* layout = ui::makeChild<QVBoxLayout>(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_chips, 0, Qt::AlignLeft);
    layout->addWidget(m_editors, 1);

    const SimpleSideSets sets = simpleSideSets(side);
    for (const RouteCategory category : kCategories) {
        // Domains and IP ranges of a side live in one set, while apps have their own.
        const QString& set = category == RouteCategory::app ? sets.appSet : sets.domainAndIpSet;
        QWidget* editor = makeEditor(category, set, false, m_editors);
        m_editors->addWidget(editor);
        m_byCategory[category] = editor;
    }
    connect(m_chips, &ui::ChoiceChips::chipClicked, this,
            [this](const QString& key) { choose(static_cast<RouteCategory>(key.toInt())); });
    retranslate(texts);
    // choose uses at(), which throws for a missing category, so the loop above has to fill the map
    // first.
    choose(RouteCategory::domain);
}

void SimpleRoutingView::retranslate(const settings::AppLocalizations& texts) {
    for (const RouteCategory category : kCategories) m_chips->setChip(keyOf(category), categoryLabel(category, texts));
    m_chips->setSelected(keyOf(m_category));
}

QWidget* SimpleRoutingView::shownEditor() const { return m_editors->currentWidget(); }

void SimpleRoutingView::choose(RouteCategory category) {
    m_category = category;
    m_chips->setSelected(keyOf(category));
    m_editors->setCurrentWidget(m_byCategory.at(category));
}

} // namespace routing
