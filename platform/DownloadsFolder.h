#pragma once

#include <QString>

#include <optional>

namespace platform {

// The user's Downloads folder, or nothing when the system names none that exists.
class DownloadsFolder {
public:
    virtual ~DownloadsFolder() = default;
    virtual std::optional<QString> downloadsDirectory() const = 0;
};

} // namespace platform
