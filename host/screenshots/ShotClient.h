#pragma once

#include "DeepLinkSource.h"

#include "Clock.h"

#include <QDir>
#include <QString>

#include <memory>

namespace settings {
enum class Language;
enum class ThemeMode;
} // namespace settings

namespace platform::fakes {
class MemorySecureStore;
}

namespace host {

class ClientServices;
class DesktopApp;

// The whole client over a home folder of its own and the development core, as the program
// starts it, but with stand-ins for the desktop's proxy, secret service and browser, no
// network-admin right and no geo mirrors. The home and the secrets keep their data from one
// client to the next.
class ShotClient {
public:
    // The window opens 800 by 600 in the language and theme given.
    ShotClient(const QDir& home, platform::fakes::MemorySecureStore& secrets, settings::Language language,
               settings::ThemeMode theme);
    ~ShotClient();
    ShotClient(const ShotClient&) = delete;
    ShotClient& operator=(const ShotClient&) = delete;

    // False when the start-up failed or the core never reported its first status.
    bool start();

    ClientServices& services() { return *m_services; }
    DesktopApp& desktop() { return *m_desktop; }

    // Makes the folders and files a first start needs, and the deployment file of a back end
    // on loopback (so sign-in is offered).
    static bool prepareHome(const QDir& home);

private:
    QDir m_home;
    platform::fakes::MemorySecureStore& m_secrets;
    engine::SystemClock m_clock;
    shell::DeepLinkSource m_links;
    std::unique_ptr<ClientServices> m_services;
    std::unique_ptr<DesktopApp> m_desktop;
};

} // namespace host
