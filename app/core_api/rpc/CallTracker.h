#pragma once

#include <memory>
#include <mutex>
#include <set>

namespace grpc {
class ClientContext;
namespace experimental {
class ClientInterceptorFactoryInterface;
}
} // namespace grpc

namespace core_api {

// The calls under way on the channels made with it, from the moment a call is made until its
// ClientContext is destroyed. closeAndCancel() cancels them all and every call made afterwards,
// so an owner can end its channel only once gRPC has let go of every call. Thread-safe.
class CallTracker {
public:
    CallTracker() = default;
    CallTracker(const CallTracker&) = delete;
    CallTracker& operator=(const CallTracker&) = delete;

    void closeAndCancel();
    bool isClosed() const;
    int openCalls() const;

    // Called by the interceptor of each call.
    void added(grpc::ClientContext* context);
    void removed(grpc::ClientContext* context);

private:
    // Recursive: a cancel may end its call, and destroy its context, on this very thread.
    mutable std::recursive_mutex m_mutex;
    std::set<grpc::ClientContext*> m_calls;
    bool m_closed = false;
};

// For the channel factory: makes, for every call of one channel, the interceptor that keeps the
// tracker informed.
std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface> trackingInterceptors(
    std::shared_ptr<CallTracker> tracker);

} // namespace core_api
