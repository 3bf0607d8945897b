#pragma once

#include "LogUploadSender.h"

#include <functional>

namespace core {
class XApiClient;
}

namespace logs {

// The log upload over the application's API client, which may not exist yet when logging starts.
class XApiLogUploadApi final : public LogUploadApi {
public:
    explicit XApiLogUploadApi(std::function<core::XApiClient*()> client) : m_client(std::move(client)) {}

    bool isReady() const override;
    QCoro::Task<> uploadLog(x::api::UploadLogRequest request) override;

private:
    std::function<core::XApiClient*()> m_client;
};

} // namespace logs
