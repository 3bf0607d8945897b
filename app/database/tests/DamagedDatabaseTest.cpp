#include "DamagedDatabase.h"
#include "DatabaseFixture.h"
#include "OutboundRepository.h"

#include "FileDamage.h"
#include "TestSupport.h"

#include <QFile>
#include <QtEndian>

using namespace db;
using namespace db::testing;
using engine::AppError;
using engine::testing::fileBytes;
using engine::testing::overwriteWithNoise;

namespace {

class DamagedDatabase : public DatabaseFixture {
protected:
    // A profile as a user has it: the default rows and five nodes, closed.
    void storeFiveNodes() {
        OutboundRepository repository(database());
        for (int i = 0; i < 5; ++i) {
            x::HandlerConfig config;
            config.mutable_outbound()->set_tag("node " + std::to_string(i));
            config.mutable_outbound()->set_address("192.0.2.1");
            awaitTask(repository.addHandlerToDefaultGroup(newOutboundHandler(std::move(config))));
        }
        m_database.reset();
    }
    // The error a read of the node list meets; none when the list came back.
    std::optional<AppError> readFailure() {
        try {
            awaitTask(OutboundRepository(database()).getHandlers());
        } catch (const AppError& e) {
            return e;
        }
        return std::nullopt;
    }
};

struct Damage {
    const char* name;
    std::function<void(const QString& path)> apply;
};
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamageAtOpen : public DamagedDatabase, public ::testing::WithParamInterface<Damage> {};

// The open finds it before anything is written: every request fails with the damage instead of
// a catalogue that comes up empty, and the file keeps every byte it had.
TEST_P(DamageAtOpen, IsRefusedAndTheFileIsLeftAsItWas) {
    storeFiveNodes();
    ASSERT_GT(QFileInfo(dbPath()).size(), 32 * 1024);
    GetParam().apply(dbPath());
    const QByteArray before = fileBytes(dbPath());

    for (int request = 0; request < 2; ++request) {
        const std::optional<AppError> failure = readFailure();
        ASSERT_TRUE(failure) << "the damaged file opened";
        EXPECT_TRUE(isDamagedFile(*failure)) << failure->text().toStdString();
    }
    m_database.reset();
    EXPECT_TRUE(fileBytes(dbPath()) == before);
    EXPECT_EQ(recorder.count(recorder.reports(), "insertDefault"), 0) << recorder.reports().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    All, DamageAtOpen,
    ::testing::Values(Damage{"NoiseInTheMiddle",
                             [](const QString& path) { overwriteWithNoise(path, QFileInfo(path).size() / 2, 8 * 1024); }},
                      Damage{"CutShort",
                             [](const QString& path) { ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 2)); }},
                      Damage{"NoiseOverTheHeader", [](const QString& path) { overwriteWithNoise(path, 0, 100); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage that comes while the program runs (another program wrote into the file): the first read
// that meets it tells the user, in the view's language, once for the run.
class DamageWhileRunning : public DamagedDatabase, public ::testing::WithParamInterface<UiLanguage> {};

TEST_P(DamageWhileRunning, IsToldOnceInTheViewsLanguage) {
    recorder.setLanguage(GetParam());
    storeFiveNodes();
    const auto rootPage = onWorker([](Connection& c) {
        return queryInt(c, "SELECT rootpage FROM sqlite_master WHERE name = 'outbound_handlers'");
    });
    const auto pageSize = onWorker([](Connection& c) { return queryInt(c, "PRAGMA page_size"); });
    ASSERT_FALSE(readFailure());

    overwriteWithNoise(dbPath(), qint64(rootPage - 1) * pageSize, pageSize);
    {
        // A new change counter, as any writer leaves it: the worker's cache of the pages goes.
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(24));
        const quint32 counter = qFromBigEndian<quint32>(file.read(4).constData());
        const quint32 next = qToBigEndian(counter + 1);
        ASSERT_TRUE(file.seek(24));
        file.write(reinterpret_cast<const char*>(&next), 4);
    }
    for (int read = 0; read < 2; ++read) {
        const std::optional<AppError> failure = readFailure();
        ASSERT_TRUE(failure) << "the damaged table was read";
        EXPECT_TRUE(isDamagedFile(*failure)) << failure->text().toStdString();
    }
    engine::testing::drainEvents();
    EXPECT_EQ(recorder.snackBars(), QStringList{damagedDatabaseText(GetParam(), database().filePath())});
    EXPECT_EQ(recorder.count(recorder.reports(), "database damaged"), 1);
}

INSTANTIATE_TEST_SUITE_P(Both, DamageWhileRunning, ::testing::Values(UiLanguage::English, UiLanguage::Chinese),
                         [](const auto& info) { return info.param == UiLanguage::English ? "English" : "Chinese"; });

TEST(DamagedDatabaseText, SaysWhereTheFileIsInBothLanguages) {
    const QString path = "/home/u/.local/share/ombrix/x_database.sqlite";
    EXPECT_TRUE(damagedDatabaseText(UiLanguage::English, path).startsWith("The profile's database is damaged: " + path));
    EXPECT_TRUE(damagedDatabaseText(UiLanguage::Chinese, path).startsWith("配置文件的数据库已损坏：" + path));
}

} // namespace
