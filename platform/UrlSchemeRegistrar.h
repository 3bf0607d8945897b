#pragma once

#include <QString>

namespace platform {

// Makes the desktop open links of a URL scheme with this program, for the current user only.
// Throws AppError with the system's reason; an earlier registration is then left as it was.
class UrlSchemeRegistrar {
public:
    virtual ~UrlSchemeRegistrar() = default;
    virtual void registerScheme(const QString& scheme, const QString& executablePath) = 0;
};

} // namespace platform
