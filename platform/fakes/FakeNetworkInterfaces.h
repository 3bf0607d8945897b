#pragma once

#include "NetworkInterfaces.h"

#include <QList>
#include <QPair>

namespace platform::fakes {

class FakeNetworkInterfaces final : public NetworkInterfaces {
public:
    std::optional<qint64> indexOf(const QString& name) const override {
        for (const auto& [n, index] : interfaces)
            if (n == name) return index;
        return std::nullopt;
    }

    QList<QPair<QString, qint64>> interfaces;  // in listing order
};

} // namespace platform::fakes
