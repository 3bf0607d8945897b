#pragma once

#include "guard/FilterPlatform.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct nft_ctx;

namespace platform::linux {

// The guard's packet filter on Linux: a session is a libnftables context whose netlink socket
// owns one inet table ("flags owner"), so the kernel drops the table when the context is freed
// or the process dies. The provider is that table, the sublayer its output chain, and each filter
// drops TCP and UDP to port 53 leaving by another interface than the given one and not by
// loopback, unless the socket belongs to the program's own cgroup (v2) and not to the cgroup of
// the programs it starts (ProcessCgroup.h). Needs root or CAP_NET_ADMIN.
class NftFilterPlatform final : public guard::FilterPlatform {
public:
    // cgroupFile: where the program's own cgroup is read ("0::<path>").
    explicit NftFilterPlatform(std::string cgroupFile = "/proc/self/cgroup");
    ~NftFilterPlatform() override;

    std::uint32_t openDynamicSession(const guard::SessionSpec& spec, Session& session) override;
    std::uint32_t beginTransaction(Session session) override;
    std::uint32_t addProvider(Session session, const guard::ProviderSpec& provider) override;
    std::uint32_t addSublayer(Session session, const guard::SublayerSpec& sublayer) override;
    std::uint32_t commitTransaction(Session session) override;
    // The program's own cgroup v2 path; it stands for the program's file.
    std::uint32_t executablePath(std::string& path) override;
    std::uint32_t appIdFromFileName(const std::string& path, std::vector<std::uint8_t>& appId) override;
    std::uint32_t addFilter(Session session, const guard::FilterSpec& filter) override;
    void closeSession(Session session) override;
    bool isAlreadyExists(std::uint32_t code) const override;
    std::string failureText(guard::FilterStep step, std::uint32_t code) override;

    static constexpr const char* kTableName = "ombrix_dns_guard";

private:
    struct FreeContext {
        void operator()(nft_ctx* context) const;
    };
    struct OpenSession {
        std::unique_ptr<nft_ctx, FreeContext> context;
        bool isInTransaction = false;
        std::string pending;  // the transaction's commands, sent at once on commit
        int filters = 0;
    };

    std::uint32_t run(OpenSession& session, const std::string& commands);
    std::uint32_t queueOrRun(Session session, const std::string& command);
    std::uint32_t fail(std::uint32_t code, std::string text);

    std::string m_cgroupFile;
    std::map<Session, OpenSession> m_sessions;
    Session m_nextSession = 1;
    std::string m_lastError;
};

// The nft commands of one block filter in the guard's table; empty when the filter cannot be
// expressed. An exempt program ("socket cgroupv2 level N" != its cgroup) cannot be a condition
// of the dropping rule: that match fails for every socket of a shallower cgroup, which would
// then never be dropped. So the filter's other conditions jump to a chain of its own (named
// chain) where the program's sockets return, those of launchedCgroup (when not empty) drop
// first, and every other socket drops.
std::vector<std::string> nftCommandsOf(const guard::FilterSpec& filter, const std::string& chain,
                                       const std::string& launchedCgroup);

} // namespace platform::linux
