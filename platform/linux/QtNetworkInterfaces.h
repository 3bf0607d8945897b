/*
 * Declares the lookup of a network interface's index through Qt.
 */
#pragma once

#include "NetworkInterfaces.h"

namespace platform::linux {

class QtNetworkInterfaces final : public NetworkInterfaces {
public:
    std::optional<qint64> indexOf(const QString& name) const override;
};

} // namespace platform::linux
