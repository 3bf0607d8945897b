#include "SecureStoreContract.h"

#include "linux/KeychainSecureStore.h"

#include "TestSupport.h"

namespace {
struct KeychainStoreMaker {
    static std::unique_ptr<platform::SecureStore> make(const QString& service) {
        return std::make_unique<platform::linux::KeychainSecureStore>(service);
    }
};
} // namespace

// Needs a session bus with an unlocked keyring: scripts/with-secret-service.
INSTANTIATE_TYPED_TEST_SUITE_P(Keychain, SecureStoreContract, KeychainStoreMaker);

// Runs as a process of its own (one ctest test per suite), so pointing the bus elsewhere here
// reaches no other case.
class KeychainWithoutService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ombrix-bus"); }
};

TEST_F(KeychainWithoutService, FailsWithClearTextAndKeepsNothing) {
    platform::linux::KeychainSecureStore store(QStringLiteral("ombrix-test-no-service"));
    const QString writeError = engine::testing::errorTextOf(
        [&] { engine::testing::runTask(store.write(QStringLiteral("a"), QStringLiteral("secret"))); });
    EXPECT_FALSE(writeError.isEmpty());
    const QString readError =
        engine::testing::errorTextOf([&] { engine::testing::runTask(store.read(QStringLiteral("a"))); });
    EXPECT_FALSE(readError.isEmpty());
}
