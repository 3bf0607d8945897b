#include "SingleFlight.h"

#include "AppError.h"
#include "SharedPromise.h"

#include <optional>

namespace engine {

SingleFlight::SingleFlight() = default;
SingleFlight::~SingleFlight() = default;

QCoro::Task<> SingleFlight::run(const std::function<QCoro::Task<>()>& work,
                                const std::function<void(const AppError&)>& onFailure) {
    if (m_pending) {
        const auto pending = m_pending;
        co_await pending->wait();
        co_return;
    }
    const auto pending = std::make_shared<SharedPromise<void>>();
    m_pending = pending;
    std::optional<AppError> failure;
    try {
        co_await work();
    } catch (const AppError& e) {
        failure = e;
    } catch (const std::exception& e) {
        failure = AppError(errorText(e));
    }
    m_pending.reset();
    if (failure) {
        if (onFailure) onFailure(*failure);
        pending->setError(*failure);
        throw *failure;
    }
    pending->setValue();
}

} // namespace engine
