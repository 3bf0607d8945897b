#pragma once

#include "ClientServices.h"
#include "DeepLinkSource.h"
#include "DesktopApp.h"
#include "GeoSources.h"
#include "YxStatus.h"

#include "CapturedLog.h"
#include "Clock.h"
#include "Subscription.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class QDialog;

namespace platform::fakes {
class RecordingSystemProxy;
class RecordingUrlLauncher;
}
namespace shell {
class ConnectButton;
}

namespace host {

// Stops whatever the development core runs (its API server above all), so the next test of
// this process starts one afresh.
void resetDevcore();

// Merges test controls into the development core. Answers the library's handle: the controls
// live only as long as the library stays loaded (dlclose it when done).
void* configureDevcore(const QByteArray& json);

// The machine's side for services on folders below root: a recording desktop proxy, an
// unprivileged process, the development core, no geo mirrors, data and configuration homes
// of root's own for the link-handler entry, and a system that prefers English.
ClientPlatform platformBelow(const QDir& root, platform::fakes::RecordingSystemProxy** desktopProxy = nullptr,
                             platform::fakes::RecordingUrlLauncher** browser = nullptr);

// The program's window, root and tray over the real services and the development core, on
// folders of its own (support, data and configuration homes).
class ClientStackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a test puts in place before the program starts.
    virtual void beforeStart(const QDir&) {}

    core::XStatus status();
    shell::ConnectButton* visibleConnectButton();
    QDialog* confirmation();
    QStringList trayLabels();
    void acceptLink(const QString& link);

    QTemporaryDir home;
    engine::testing::CapturedLog log;
    engine::SystemClock clock;
    shell::DeepLinkSource links;
    platform::fakes::RecordingSystemProxy* desktopProxy = nullptr;
    platform::fakes::RecordingUrlLauncher* browser = nullptr;
    // Where the geo data comes from; none by default (set in beforeStart).
    std::optional<core::GeoSources> geoMirrors;
    std::unique_ptr<ClientServices> services;
    std::unique_ptr<DesktopApp> desktop;
    QStringList shownTexts;
    engine::Subscription shown;
};

} // namespace host
