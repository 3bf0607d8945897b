#pragma once

#include "NetworkInterfaces.h"

#include <QList>
#include <QPair>

#include <functional>

namespace platform::fakes {

class FakeNetworkInterfaces final : public NetworkInterfaces {
public:
    std::optional<qint64> indexOf(const QString& name) const override {
        if (lookup) return lookup(name);
        for (const auto& [n, index] : interfaces)
            if (n == name) return index;
        return std::nullopt;
    }

    QList<QPair<QString, qint64>> interfaces;  // in listing order
    // When set, asked in place of the list (the system's own interfaces).
    std::function<std::optional<qint64>(const QString&)> lookup;
};

} // namespace platform::fakes
