/*
 * Shows the routing page as a row of choice chips, a button that switches faces, and a stack of
 * bodies below them. Clicks and width changes alter a small state (face, side, tab, width) and
 * then call applyLayout, which brings the chips, the button text and the shown body into line with
 * it. The advanced tabs are built in the constructor, while the bodies of the simple face are
 * built when first shown and then kept. The page edits no routing data itself: the hosted views
 * come from the RoutingPageViews functions, and only the chosen face goes to the settings.
 */
#include "RoutingPage.h"

#include "SimpleRoutingView.h"

#include "ChoiceChips.h"
#include "MakeChild.h"
#include "SettingsStore.h"
#include "WindowWidthModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace routing {
namespace {

constexpr SimpleRoutePageSegment kSides[] = {SimpleRoutePageSegment::proxy, SimpleRoutePageSegment::direct};
// The selector tab joins once the selectors page exists.
constexpr AdvancedRoutePageSegment kTabs[] = {AdvancedRoutePageSegment::mode, AdvancedRoutePageSegment::set,
                                              AdvancedRoutePageSegment::selector, AdvancedRoutePageSegment::dns};

// Chip keys are the enum's number as text, so AdvancedRoutePageSegment::selector becomes "2" and
// chooseSegment turns it back with toInt. Both enums start at 0, so a key means something only
// together with the current face: "1" is the Set tab in one and the direct side in the other.
template <typename E>
QString keyOf(E value) {
    return QString::number(static_cast<int>(value));
}

} // namespace

RoutingPage::RoutingPage(RoutingPageViews views, settings::SettingsStore& settings,
                         const ui::WindowWidthModel& width, const settings::AppLocalizations& texts,
                         QWidget* parent)
    : ui::Page(parent), m_views(std::move(views)), m_settings(settings), m_width(width), m_texts(texts),
      m_advanced(settings.advanceRouteMode()), m_segments(ui::makeChild<ui::ChoiceChips>(this)),
      m_faceSwitch(ui::makeChild<QPushButton>(this)), m_body(ui::makeChild<QStackedWidget>(this)) {
    m_faceSwitch->setFlat(true);
    auto* headerRow = ui::makeChild<QWidget>(this);
    auto* header = ui::makeChild<QHBoxLayout>(headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    header->addStretch(1);
    header->addWidget(m_segments);
    header->addStretch(1);
    header->addWidget(m_faceSwitch);
    auto* layout = ui::makeChild<QVBoxLayout>(this);
    layout->addWidget(headerRow);
    layout->addSpacing(15);
    layout->addWidget(m_body, 1);

    // Made together and kept, so each tab keeps its selection, scroll and streams while hidden.
    for (const AdvancedRoutePageSegment tab : kTabs) {
        QWidget* view = m_views.advancedView(tab, m_body);
        m_body->addWidget(view);
        m_advancedViews[tab] = view;
    }
    connect(m_faceSwitch, &QPushButton::clicked, this, [this] { switchFace(); });
    connect(m_segments, &ui::ChoiceChips::chipClicked, this, [this](const QString& key) { chooseSegment(key); });
    connect(&m_width, &ui::WindowWidthModel::widthChanged, this, [this] { applyLayout(); });
    // Comes last because it runs applyLayout, which looks the current tab up in m_advancedViews
    // with at(); a tab not yet added there would throw.
    retranslate(texts);
}

// m_texts is replaced first, since applyLayout reads the labels from it. Wide bodies are plain
// widgets that fail the cast below, so their editors get new texts from retranslateViews, which
// runs last and so also reaches a body that applyLayout has just built.
void RoutingPage::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    applyLayout();
    for (auto& [key, body] : m_simpleBodies) {
        if (auto* simple = qobject_cast<SimpleRoutingView*>(body)) simple->retranslate(texts);
    }
    if (m_views.retranslateViews) m_views.retranslateViews(*this, texts);
}

QWidget* RoutingPage::shownBody() const { return m_body->currentWidget(); }

// m_side and m_tab are left alone, so switching back returns to the segment that was chosen
// before.
void RoutingPage::switchFace() {
    m_advanced = !m_advanced;
    applyLayout();
    // Memory at once, the file shortly after; a new page starts in this face.
    m_settings.setAdvanceRouteMode(m_advanced);
}

void RoutingPage::chooseSegment(const QString& key) {
    if (m_advanced) {
        m_tab = static_cast<AdvancedRoutePageSegment>(key.toInt());
    } else {
        m_side = static_cast<SimpleRoutePageSegment>(key.toInt());
    }
    applyLayout();
}

// Can be called at any time and repeatedly, as it derives everything from the members. In the
// advanced face it returns early, so the width matters only to the simple one.
void RoutingPage::applyLayout() {
    QStringList keys;
    if (m_advanced) {
        for (const AdvancedRoutePageSegment tab : kTabs) {
            m_segments->setChip(keyOf(tab), segmentLabel(tab, m_texts));
            keys.append(keyOf(tab));
        }
        // Drops the chips of the other face. Going from advanced to simple, keys "0" and "1" are
        // used again with new labels, while "2" and "3" go.
        m_segments->removeChipsExcept(keys);
        m_segments->setSelected(keyOf(m_tab));
        // The button names the face it leads to, not the one being shown.
        m_faceSwitch->setText(m_texts.text(QStringLiteral("简易"), QStringLiteral("Simple")));
        m_body->setCurrentWidget(m_advancedViews.at(m_tab));
        return;
    }
    for (const SimpleRoutePageSegment side : kSides) {
        m_segments->setChip(keyOf(side), segmentLabel(side, m_texts));
        keys.append(keyOf(side));
    }
    m_segments->removeChipsExcept(keys);
    m_segments->setSelected(keyOf(m_side));
    m_faceSwitch->setText(m_texts.text(QStringLiteral("高级"), QStringLiteral("Advanced")));
    // A width that is not a number counts as wide; before any width, the wide stack too.
    const auto width = m_width.width();
    // 599 is narrow and 600 is wide.
    const bool narrow = width && *width < 600;
    m_body->setCurrentWidget(simpleBody(m_side, narrow));
}

// Returns the body for a side and width class, building it on first use. There are at most four,
// and one that is swapped out stays in the stack, so crossing the width limit back and forth
// brings the same widgets back.
QWidget* RoutingPage::simpleBody(SimpleRoutePageSegment side, bool narrow) {
    const auto key = std::make_pair(side, narrow);
    if (auto found = m_simpleBodies.find(key); found != m_simpleBodies.end()) return found->second;
    QWidget* body = nullptr;
    if (narrow) {
        body = ui::makeChild<SimpleRoutingView>(m_body, side, m_views.entryEditor, m_texts);
    } else {
        body = ui::makeChild<QWidget>(m_body);
        auto* stack = ui::makeChild<QVBoxLayout>(body);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(10);
        const SimpleSideSets sets = simpleSideSets(side);
        // Domain and app editors get two parts of the height each and the IP editor one: of 500
        // free pixels about 200, 200 and 100, as far as their size limits allow. The domain and IP
        // editors open the same set name, each for its own category.
        stack->addWidget(m_views.entryEditor(RouteCategory::domain, sets.domainAndIpSet, true, body), 2);
        stack->addWidget(m_views.entryEditor(RouteCategory::app, sets.appSet, true, body), 2);
        stack->addWidget(m_views.entryEditor(RouteCategory::ip, sets.domainAndIpSet, true, body), 1);
    }
    m_body->addWidget(body);
    m_simpleBodies[key] = body;
    return body;
}

} // namespace routing
