#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

namespace engine {

class AppError;
template <typename T>
class SharedPromise;

// One run of a piece of work at a time: a caller that comes while a run is in progress waits
// for that run instead of starting another, and every caller, the first included, gets its
// outcome. UI thread only.
class SingleFlight {
public:
    SingleFlight();
    ~SingleFlight();
    SingleFlight(const SingleFlight&) = delete;
    SingleFlight& operator=(const SingleFlight&) = delete;

    bool isRunning() const { return m_pending != nullptr; }

    // onFailure sees a failed run's error once, before the callers get it. Any exception of
    // work reaches the callers as an AppError. The references must outlive the returned task.
    QCoro::Task<> run(const std::function<QCoro::Task<>()>& work,
                      const std::function<void(const AppError&)>& onFailure = {});

private:
    std::shared_ptr<SharedPromise<void>> m_pending;
};

} // namespace engine
