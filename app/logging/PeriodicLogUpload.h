#pragma once

namespace logging {

// The periodic log upload that runs while log sharing is on.
class PeriodicLogUpload {
public:
    virtual ~PeriodicLogUpload() = default;
    virtual void startPeriodicUpload() = 0;
    virtual void stopPeriodicUpload() = 0;
};

} // namespace logging
