#pragma once

#include "FieldErrors.h"

namespace settings {
class AppLocalizations;
}
namespace x {
class TransportConfig;
}

namespace nodes {

// The part of the stream section that edits one transport. It keeps the stored message and
// builds onto a copy of it, so the fields it does not show reach the saved node unchanged.
class TransportSubForm {
public:
    virtual ~TransportSubForm() = default;

    virtual FieldErrors validate(const settings::AppLocalizations& texts) = 0;
    // Sets this transport's case of `transport` to the built message.
    virtual void buildInto(x::TransportConfig& transport) const = 0;
};

// The security layer of a stream or of XHTTP download settings.
enum class StreamSecurity { notSet, tls, reality };

} // namespace nodes
