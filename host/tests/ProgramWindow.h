#pragma once

#include "SettingsTypes.h"

#include "Clock.h"
#include "DeepLinkSource.h"

#include <QSize>
#include <QTemporaryDir>

#include <memory>

namespace shell {
class AppRoot;
}

namespace host {

class ClientServices;
class DesktopApp;

// The whole program on a home of its own, as a user starts it: the real services over the
// development core, the window, the root view and its pages, offscreen. For walks over its views.
class ProgramWindow {
public:
    ProgramWindow();
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // False when the start failed (the reason went to the test's output).
    bool isRunning() const { return m_desktop != nullptr; }
    // The window at this size, its layout settled.
    void resize(QSize size);
    void chooseLanguage(settings::Language language);
    void chooseTheme(settings::ThemeMode mode);

    ClientServices& services() { return *m_services; }
    DesktopApp& desktop() { return *m_desktop; }
    shell::AppRoot& root();
    // The links that reach the program, as a later start or the browser hands them over.
    shell::DeepLinkSource& links() { return m_links; }

private:
    QTemporaryDir m_home;
    engine::SystemClock m_clock;
    shell::DeepLinkSource m_links;
    std::unique_ptr<ClientServices> m_services;
    std::unique_ptr<DesktopApp> m_desktop;
};

} // namespace host
