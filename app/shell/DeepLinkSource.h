#pragma once

#include "Subscription.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace shell {

// The links that reach the running program: from its own command line and from later starts.
// Links wait until someone listens, then go to the listener one at a time, in arrival order,
// each after the previous one was handled. A link the same as one that waits or is being handled
// is dropped.
class DeepLinkSource {
public:
    using Listener = std::function<QCoro::Task<>(QString link)>;

    DeepLinkSource();
    ~DeepLinkSource();
    DeepLinkSource(const DeepLinkSource&) = delete;
    DeepLinkSource& operator=(const DeepLinkSource&) = delete;

    void push(QString link);
    // One listener at a time; a new one replaces the old.
    [[nodiscard]] engine::Subscription listen(Listener listener);

    std::size_t pendingCount() const;

    // Shared with the loop that hands links to the listener.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace shell
