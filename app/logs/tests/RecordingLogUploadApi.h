#pragma once

#include "AppError.h"
#include "LogUploadSender.h"

#include "x/api/api.pb.h"

#include <vector>

namespace logs::testing {

// Records each request; fails the first `failing` ones; `ready` false stands for an API server
// that never starts.
class RecordingLogUploadApi final : public LogUploadApi {
public:
    bool isReady() const override { return ready; }
    QCoro::Task<> uploadLog(x::api::UploadLogRequest request) override {
        requests.push_back(request);
        if (static_cast<int>(requests.size()) <= failing) throw engine::AppError(QStringLiteral("core not running"));
        co_return;
    }

    bool ready = true;
    int failing = 0;
    std::vector<x::api::UploadLogRequest> requests;
};

} // namespace logs::testing
