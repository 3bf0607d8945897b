#pragma once

#include <QString>

#include <optional>

namespace platform {

// The user's Downloads folder, made where the system names it when missing; nothing when the
// user turned it off or it cannot be made.
class DownloadsFolder {
public:
    virtual ~DownloadsFolder() = default;
    virtual std::optional<QString> downloadsDirectory() const = 0;
};

} // namespace platform
