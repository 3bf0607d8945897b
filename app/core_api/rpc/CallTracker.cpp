#include "CallTracker.h"

#include <grpcpp/client_context.h>
#include <grpcpp/support/client_interceptor.h>
#include <grpcpp/support/interceptor.h>

namespace core_api {

namespace {

// Lives exactly as long as its call: gRPC makes it with the call and destroys it with the
// call's ClientContext.
class TrackingInterceptor final : public grpc::experimental::Interceptor {
public:
    TrackingInterceptor(std::shared_ptr<CallTracker> tracker, grpc::ClientContext* context)
        : m_tracker(std::move(tracker)), m_context(context) {
        m_tracker->added(m_context);
    }
    ~TrackingInterceptor() override { m_tracker->removed(m_context); }

    void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override { methods->Proceed(); }

private:
    std::shared_ptr<CallTracker> m_tracker;
    grpc::ClientContext* m_context;
};

class TrackingFactory final : public grpc::experimental::ClientInterceptorFactoryInterface {
public:
    explicit TrackingFactory(std::shared_ptr<CallTracker> tracker) : m_tracker(std::move(tracker)) {}

    grpc::experimental::Interceptor* CreateClientInterceptor(grpc::experimental::ClientRpcInfo* info) override {
        // gRPC takes ownership of what this returns.
        return std::make_unique<TrackingInterceptor>(m_tracker, info->client_context()).release();
    }

private:
    std::shared_ptr<CallTracker> m_tracker;
};

} // namespace

std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface> trackingInterceptors(
    std::shared_ptr<CallTracker> tracker) {
    return std::make_unique<TrackingFactory>(std::move(tracker));
}

void CallTracker::closeAndCancel() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    const std::set<grpc::ClientContext*> calls = m_calls;  // a cancel may remove its call
    for (grpc::ClientContext* context : calls)
        if (m_calls.count(context)) context->TryCancel();
}

bool CallTracker::isClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

int CallTracker::openCalls() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_calls.size());
}

void CallTracker::added(grpc::ClientContext* context) {
    std::lock_guard lock(m_mutex);
    m_calls.insert(context);
    // A call made after the close ends at once.
    if (m_closed) context->TryCancel();
}

void CallTracker::removed(grpc::ClientContext* context) {
    std::lock_guard lock(m_mutex);
    m_calls.erase(context);
}

} // namespace core_api
