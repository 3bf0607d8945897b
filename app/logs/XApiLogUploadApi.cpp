/*
 * Asks for the client anew on each call, so one created later is found; a null client counts as
 * not ready, and sending without one throws.
 */
#include "XApiLogUploadApi.h"

#include "AppError.h"
#include "XApiClient.h"

namespace logs {

bool XApiLogUploadApi::isReady() const {
    const core::XApiClient* client = m_client();
    return client && client->isReady();
}

QCoro::Task<> XApiLogUploadApi::uploadLog(x::api::UploadLogRequest request) {
    core::XApiClient* client = m_client();
    if (!client) throw engine::AppError(QStringLiteral("the core's API client does not exist"));
    co_await client->uploadLog(std::move(request));
}

} // namespace logs
