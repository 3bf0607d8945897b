/*
 * Checks what the core writes into its journal of calls: that it holds a limited number of entries
 * and drops the oldest, and that a long list in a request is stored as a count with its first
 * items. The tests make calls through the library or over gRPC and then read the journal back as
 * JSON.
 */
#include "CoreFixture.h"

#include "Journal.h"
#include "MessageJson.h"

#include <QTemporaryDir>

#include <string>

namespace devcore::tests {
namespace {

int entriesNamed(const nlohmann::json& journal, const std::string& name) {
    int count = 0;
    for (const auto& entry : journal) count += entry["name"] == name ? 1 : 0;
    return count;
}

// Bytes no ApiServerConfig parses from: the call is journalled and refused at once.
void refusedApiServerStart(CoreLibrary& core) {
    EXPECT_EQ(core.startApiServerRaw("\xff\xff"), "invalid ApiServerConfig");
}

class JournalTest : public CoreFixture {};

TEST_F(JournalTest, KeepsOnlyTheLatestEntries) {
    refusedApiServerStart(m_core);  // the oldest, to be pushed out
    // Stopping a core that is not running is journalled too. With the refused call before them
    // these are kMaxEntries + 1 calls, one more than fits, so the first must be gone.
    for (std::size_t i = 0; i < Journal::kMaxEntries; ++i) m_core.stop();

    nlohmann::json journal = m_core.journal();
    EXPECT_EQ(journal.size(), Journal::kMaxEntries);
    EXPECT_EQ(entriesNamed(journal, "StartApiServer"), 0);

    refusedApiServerStart(m_core);
    journal = m_core.journal();
    EXPECT_EQ(journal.size(), Journal::kMaxEntries);
    EXPECT_EQ(journal.back()["name"], "StartApiServer");
    // The request could not be parsed, so the entry has no fields to show; the 2 matches the
    // number of bytes sent.
    EXPECT_EQ(journal.back()["request"], (nlohmann::json{{"invalid", 2}}));
}

TEST_F(JournalTest, LongListsAreCountedWithTheirFirstItems) {
    startApiServer();
    const auto stub = apiStub();
    QTemporaryDir dir;
    const std::string url = "https://example.invalid/geosite.dat";
    // Sets the body that Download gets for this url, so the call succeeds without a network.
    ASSERT_EQ(m_core.configure({{"downloads", {{url, "geo"}}}}), "");
    constexpr int kShown = MessageJson::kListItemsShown;

    // 200,000 small nodes pass gRPC's default 4 MB limit on what a server takes.
    for (const int nodes : {kShown, kShown + 1, 20000, 200000}) {
        SCOPED_TRACE(nodes);
        x::api::DownloadRequest request;
        request.set_url(url);
        request.set_dest(dir.filePath("geosite.dat").toStdString());
        for (int i = 0; i < nodes; ++i) {
            auto* node = request.add_handlers()->mutable_outbound();
            node->set_tag(std::to_string(i));
            node->set_address("127.0.0.1");
            // Keeps the ports between 1000 and 1999 however many nodes there are: node 20000 gets
            // 1000 again.
            node->set_port(static_cast<std::uint32_t>(1000 + i % 1000));
        }
        x::api::DownloadResponse reply;
        ASSERT_TRUE(stub->Download(callContext().get(), request, &reply).ok());

        // Read right after the call, so the last entry is this Download.
        const nlohmann::json logged = m_core.journal().back()["request"];
        EXPECT_EQ(logged["url"], url) << "fields beside the list stay whole";
        const nlohmann::json& handlers = logged["handlers"];
        // The edge lies between the first two sizes: kShown items are stored as a plain array, and
        // one more turns the list into an object with "count" and "first".
        if (nodes <= kShown) {
            ASSERT_TRUE(handlers.is_array());
        } else {
            ASSERT_TRUE(handlers.is_object()) << "a list of " << nodes << " is summarised";
            EXPECT_EQ(handlers["count"], nodes);
        }
        const nlohmann::json& shown = nodes <= kShown ? handlers : handlers["first"];
        // An ASSERT, because the loop below indexes up to kShown.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(kShown));
        for (int i = 0; i < kShown; ++i) EXPECT_EQ(shown[i]["outbound"]["tag"], std::to_string(i));
    }
}

} // namespace
} // namespace devcore::tests
