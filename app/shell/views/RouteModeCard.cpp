#include "RouteModeCard.h"

#include "ChoiceChips.h"
#include "ConnectionHolder.h"
#include "CustomRouteModeSource.h"
#include "MakeChild.h"

#include "Detach.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace shell {

namespace {
const QString kCustomPrefix = QStringLiteral("custom:");

QString keyOf(settings::DefaultRouteMode mode) {
    switch (mode) {
    case settings::DefaultRouteMode::black: return QStringLiteral("black");
    case settings::DefaultRouteMode::white: return QStringLiteral("white");
    case settings::DefaultRouteMode::proxyAll: return QStringLiteral("proxyAll");
    }
    return {};
}

QString keyOf(const core::RouteModeChoice& choice) {
    if (const auto* builtIn = std::get_if<settings::DefaultRouteMode>(&choice)) return keyOf(*builtIn);
    return kCustomPrefix + std::get<core::CustomRouteMode>(choice).name;
}
} // namespace

RouteModeCard::RouteModeCard(ConnectionHolder& holder, CustomRouteModeSource& customModes,
                             const settings::AppLocalizations& texts, QWidget* parent)
    : ui::Card(parent), m_holder(holder), m_texts(texts) {
    setObjectName(QStringLiteral("routeModeCard"));
    // Custom modes add chips: they wrap in a narrow drawer rather than run past its edge.
    m_chips = ui::makeChild<ui::ChoiceChips>(this, ui::ChipRows::wrap);
    body()->addWidget(m_chips);
    connect(m_chips, &ui::ChoiceChips::chipClicked, this, &RouteModeCard::onChip);
    retranslate(texts);
    m_subscription = holder.states().subscribe([this](const core::ConnectionControllerState& s) { applyState(s); });
    // The card follows the table, so a mode added or deleted on the routing page shows at once.
    m_customModesSubscription = customModes.watchCustomRouteModes(
        [this](const QList<core::CustomRouteMode>& rows) { showCustomModes(rows); });
}

void RouteModeCard::showCustomModes(const QList<core::CustomRouteMode>& rows) {
    m_customModes = rows;
    QStringList keys;
    for (const auto mode : {settings::DefaultRouteMode::black, settings::DefaultRouteMode::white,
                            settings::DefaultRouteMode::proxyAll})
        keys << keyOf(mode);
    for (const auto& mode : m_customModes) keys << kCustomPrefix + mode.name;
    m_chips->removeChipsExcept(keys);
    retranslate(m_texts);
}

void RouteModeCard::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    titleLabel()->setText(texts.text("路由", "Routing"));
    m_chips->setChip("black", texts.text("黑名单", "Black List"),
                     texts.text("只有被GFW封禁的域名/IP使用代理", "All domains/IPs blocked by GFW go proxy"));
    m_chips->setChip("white", texts.text("白名单", "White List"),
                     texts.text("中国大陆的域名/IP使用直连，其他均使用代理",
                                "All domains/IPs of China mainland go direct, others go proxy"));
    m_chips->setChip("proxyAll", texts.text("全局", "Proxy All"),
                     texts.text("除私有地址外所有域名/IP均使用代理", "All non-private domains/IPs go proxy"));
    for (const auto& mode : m_customModes) m_chips->setChip(kCustomPrefix + mode.name, mode.name);
    applyState(m_holder.state());
}

void RouteModeCard::applyState(const core::ConnectionControllerState& state) {
    m_chips->setSelected(state.routeMode ? keyOf(*state.routeMode) : QString());
}

void RouteModeCard::onChip(const QString& key) {
    for (const auto mode : {settings::DefaultRouteMode::black, settings::DefaultRouteMode::white, settings::DefaultRouteMode::proxyAll}) {
        if (key == keyOf(mode)) {
            m_holder.add(core::RoutingModeChanged{mode});
            return;
        }
    }
    for (const auto& mode : m_customModes) {
        if (key == kCustomPrefix + mode.name) {
            m_holder.add(core::RoutingModeChanged{mode});
            return;
        }
    }
}

} // namespace shell
