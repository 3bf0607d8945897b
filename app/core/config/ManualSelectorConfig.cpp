#include "ManualSelectorConfig.h"

#include "BuiltInNames.h"
#include "CheckedInt.h"
#include "CoreConfigSettings.h"

namespace core {

x::SelectorConfig manualSelectorConfig(const CoreConfigSettings& settings) {
    x::SelectorConfig selector;
    selector.set_tag(names::kProxySelector);
    selector.mutable_filter()->set_selected(true);
    selector.set_strategy(x::SelectorConfig::ALL);
    selector.set_balancestrategy(settings.proxySelectorManualMode() == ProxySelectorManualNodeSelectionMode::single
                                     ? x::SelectorConfig::RANDOM
                                     : settings.proxySelectorManualMultipleBalanceStrategy());
    for (const std::int64_t id : settings.landHandlerIds()) selector.add_landhandlers(core_api::toUint32(id));
    return selector;
}

} // namespace core
