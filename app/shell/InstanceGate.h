#pragma once

#include "SingleInstance.h"
#include "Subscription.h"

#include <QString>
#include <QStringList>

#include <functional>


namespace shell {

class DeepLinkSource;

// linkTooLong: the link of a later start is longer than a link may be (kMaxLinkLength), so it
// was not handed over. nothingToQuit: a start with kQuitArgument found no running instance.
enum class InstanceStart { runAsFirst, handedOver, handOverFailed, linkTooLong, nothingToQuit };

// Asks the running instance to quit as its tray's quit item does (the desktop entry's action,
// for desktops without a tray).
inline constexpr char kQuitArgument[] = "--quit";

// The first ombrix link among the program's arguments, or an empty text.
QString deepLinkArgument(const QStringList& arguments);

// Decides at start whether this process is the running instance. The first one queues the
// link of its own command line and, for every later start, shows its window and queues the
// link that start handed over. A later start hands its link (or nothing, meaning "show
// yourself") to the first and should then end with exit code 0, or with 1 when it could not.
// A later start with kQuitArgument hands over only that, and the first calls quit.
class InstanceGate {
public:
    InstanceGate(platform::SingleInstance& instance, DeepLinkSource& links, std::function<void()> showWindow,
                 std::function<void()> quit = {});

    // arguments: the command line without the program's own path. Throws AppError when the
    // single instance can neither be claimed nor reached.
    InstanceStart start(const QStringList& arguments, platform::HandOverWait handOverWait = {});

private:
    platform::SingleInstance& m_instance;
    DeepLinkSource& m_links;
    std::function<void()> m_showWindow;
    std::function<void()> m_quit;
    engine::Subscription m_handOvers;
};

} // namespace shell
