#include "SecureStoreContract.h"

#include "linux/KeychainSecureStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// A bus that takes the connection and never answers: the store gives up after its answer time
// with a clear error, so a form waiting on it is never held for good.
class KeychainWithSilentBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<QTemporaryDir>();
        const QByteArray path = QDir(s_folder->path()).filePath(QStringLiteral("bus")).toLocal8Bit();
        s_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        ASSERT_EQ(::bind(s_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(s_listener, 16), 0);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    }
    static void TearDownTestSuite() {
        ::close(s_listener);
        s_folder.reset();
    }
    static inline int s_listener = -1;
    static inline std::unique_ptr<QTemporaryDir> s_folder;
};

TEST_F(KeychainWithSilentBus, GivesUpWithAClearErrorAfterItsAnswerTime) {
    platform::linux::KeychainSecureStore store(QStringLiteral("ombrix-test-silent"), std::chrono::milliseconds(500));
    const QString writeError = engine::testing::errorTextOf(
        [&] { engine::testing::runTask(store.write(QStringLiteral("a"), QStringLiteral("secret"))); });
    EXPECT_TRUE(writeError.contains(QLatin1String("secret service"))) << writeError.toStdString();
    const QString readError =
        engine::testing::errorTextOf([&] { engine::testing::runTask(store.read(QStringLiteral("a"))); });
    EXPECT_TRUE(readError.contains(QLatin1String("secret service"))) << readError.toStdString();
}
