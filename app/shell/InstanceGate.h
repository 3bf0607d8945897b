#pragma once

#include "Subscription.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace platform {
class SingleInstance;
}

namespace shell {

class DeepLinkSource;

// linkTooLong: the link of a later start is longer than a link may be (kMaxLinkLength), so it
// was not handed over.
enum class InstanceStart { runAsFirst, handedOver, handOverFailed, linkTooLong };

// The first ombrix link among the program's arguments, or an empty text.
QString deepLinkArgument(const QStringList& arguments);

// Decides at start whether this process is the running instance. The first one queues the
// link of its own command line and, for every later start, shows its window and queues the
// link that start handed over. A later start hands its link (or nothing, meaning "show
// yourself") to the first and should then end with exit code 0, or with 1 when it could not.
class InstanceGate {
public:
    InstanceGate(platform::SingleInstance& instance, DeepLinkSource& links, std::function<void()> showWindow);

    // arguments: the command line without the program's own path. Throws AppError when the
    // single instance can neither be claimed nor reached.
    InstanceStart start(const QStringList& arguments,
                        std::chrono::milliseconds handOverTimeout = std::chrono::seconds(5));

private:
    platform::SingleInstance& m_instance;
    DeepLinkSource& m_links;
    std::function<void()> m_showWindow;
    engine::Subscription m_handOvers;
};

} // namespace shell
