#include "DevcoreStack.h"
#include "FakeRunConfigBuilder.h"
#include "DesktopHostStub.h"
#include "HostApiHandlers.h"
#include "WindowsHostApiImpl.h"

#include "CoreController.h"
#include "CoreTunnel.h"
#include "DevcoreControls.h"
#include "SettingsStore.h"
#include "guard/FilterDnsGuard.h"
#include "linux/NftFilterPlatform.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nftables/libnftables.h>

#include <net/if.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The desktop program's end of the host API with its own guard: nftables in this namespace.
class NftHostEnd final : public core::testing::DesktopHostEnd {
public:
    NftHostEnd(engine::channels::BinaryMessenger& messenger, const platform::AdminRights& rights)
        : m_api(m_guard, rights), m_handlers(messenger, m_api) {}

private:
    platform::linux::NftFilterPlatform m_filter;
    platform::guard::FilterDnsGuard m_guard{m_filter};
    host::WindowsHostApiImpl m_api;
    host::HostApiHandlers m_handlers;
};

// The guard's table as nft lists it, or nothing when there is none.
std::optional<std::string> guardTable() {
    std::unique_ptr<nft_ctx, void (*)(nft_ctx*)> context(nft_ctx_new(NFT_CTX_DEFAULT), nft_ctx_free);
    nft_ctx_buffer_output(context.get());
    nft_ctx_buffer_error(context.get());
    std::string command = "list table inet ";
    command += platform::linux::NftFilterPlatform::kTableName;
    if (nft_run_cmd_from_buffer(context.get(), command.c_str()) != 0) return std::nullopt;
    return std::string(nft_ctx_get_output_buffer(context.get()));
}

TEST(TunConnectGuard, TunConnectInstallsTheTableForXtunAndStopRemovesIt) {
    const char* lab = std::getenv("OMBRIX_TUN_LAB");
    if (!lab || std::string(lab) != "ready") GTEST_SKIP() << (lab ? lab : "no namespace was made");

    QTemporaryDir dir;
    core::testing::DevcoreStackOptions options;
    // The smallest configuration the development core starts; the real builder is tested elsewhere.
    options.runConfigBuilder = [](settings::SettingsStore& settings, db::AppDatabase& database) {
        return std::make_unique<core::testing::FakeRunConfigBuilder>(settings, database);
    };
    options.desktopHost = [](engine::channels::BinaryMessenger& messenger, platform::DnsGuard&,
                             const platform::AdminRights& rights) {
        return std::make_unique<NftHostEnd>(messenger, rights);
    };
    core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), dir.path(), std::move(options));
    stack.devcore().reset();
    engine::testing::runTask(stack.openDatabase());
    stack.interfaces.interfaces = {{QStringLiteral("lo"), 1}, {QStringLiteral("xtun"), ::if_nametoindex("xtun")}};

    stack.settings().setInboundMode(settings::InboundMode::tun);
    engine::testing::runTask(stack.coreController().startCore());
    ASSERT_EQ(stack.tunnel().status(), core::YxStatus::connected);
    const std::optional<std::string> table = guardTable();
    ASSERT_TRUE(table);
    EXPECT_NE(table->find("oif != \"xtun\""), std::string::npos) << *table;
    EXPECT_NE(table->find("th dport 53"), std::string::npos) << *table;

    engine::testing::runTask(stack.coreController().stopCore());
    EXPECT_FALSE(guardTable());
    engine::testing::processEventsFor();
}

} // namespace
