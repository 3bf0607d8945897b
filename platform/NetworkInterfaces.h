#pragma once

#include <QString>

#include <optional>

namespace platform {

// The machine's network interfaces.
class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;
    // The index of the first interface with exactly this name.
    virtual std::optional<qint64> indexOf(const QString& name) const = 0;
};

} // namespace platform
