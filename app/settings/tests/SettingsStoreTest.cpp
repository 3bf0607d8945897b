/*
 * Runs SettingsStore against real files in temporary folders and checks what callers read, what
 * lands in the file and what happens when either side is bad. A setter changes memory at once; the
 * file follows later through the event loop, on flush(), or when the store is destroyed, so tests
 * reopen the file in a new store to prove that a value was saved. Values the store cannot use read
 * as defaults. A failed write is reported, rolled back in memory and announced through undone().
 */
#include "SettingsStore.h"

#include "FileMode.h"

#include "AppError.h"
#include "TestSupport.h"

#include "x/config.pb.h"
#include "x/router.pb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace settings;
using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

namespace {

// The framework builds a fresh fixture for each test, so each starts with an empty folder and no
// reports.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Opens another store on the same file each time. The error callback captures the fixture, so
    // a store must not outlive it; the local pointers in the tests end before it does.
    std::unique_ptr<SettingsStore> open() {
        return std::make_unique<SettingsStore>(m_dir.path(), [this](const QString& m, const QString& d) {
            reported << m + QStringLiteral(": ") + d;
        });
    }
    QString iniPath() const { return m_dir.filePath(QString::fromLatin1(SettingsStore::kFileName)); }
    // Replaces the whole file, since WriteOnly truncates. Keys without a group belong under
    // [General] in Qt's INI format. The ASSERT leaves only this helper when it fails, not the
    // calling test.
    void writeIni(const QByteArray& text) {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + text);
    }
    // A file that is missing or cannot be opened gives empty text, so tests can poll this before
    // the first write has happened.
    QByteArray iniText() const {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    // One "message: detail" line per failure told by stores made with open(). Stores constructed
    // directly pass no callback and add nothing here.
    QStringList reported;
};

// Both sides share one type T, so expected values must be spelled in the getter's exact type:
// 800.0 and not 800, or a full std::optional. The trace names the key, because each failure is
// otherwise reported at the same line in this helper.
template <typename T>
void expectEq(const char* key, const T& actual, const T& expected) {
    SCOPED_TRACE(key);
    EXPECT_EQ(actual, expected);
}

TEST_F(SettingsStoreTest, FreshInstallReadsEveryDefault) {
    const auto s = open();
    expectEq("inboundMode", s->inboundMode(), InboundMode::tun);
    expectEq("fakeDns", s->fakeDns(), true);
    // A routing mode is either one of the built-in modes or the name of a custom one; the wrapper
    // type holds whichever applies.
    expectEq("routingMode", s->routingMode(), RoutingMode(DefaultRouteMode::black));
    expectEq("proxySelectorMode", s->proxySelectorMode(), ProxySelectorMode::manual);
    expectEq("proxySelectorManualMode", s->proxySelectorManualMode(), ProxySelectorManualNodeSelectionMode::single);
    expectEq("balance", s->proxySelectorManualMultipleBalanceStrategy(), x::SelectorConfig::MEMORY);
    expectEq("landHandlers", s->landHandlerIds(), QList<qint64>());
    expectEq("enableSniffingTun", s->enableSniffingTun(), true);
    expectEq("tun46Setting", s->tun46Setting(), x::TunConfig::DYNAMIC);
    expectEq("proxyShare", s->proxyShare(), false);
    expectEq("proxyShareListenAddress", s->proxyShareListenAddress(), QStringLiteral("0.0.0.0"));
    expectEq("proxyShareListenPort", s->proxyShareListenPort(), 1080);
    expectEq("socksUdpAccociateAddress", s->socksUdpAccociateAddress(), QString());
    expectEq("updateInterval", s->updateInterval(), 300);
    expectEq("autoUpdate", s->autoUpdate(), true);
    expectEq("lastGeoUpdate", s->lastGeoUpdate().has_value(), false);
    expectEq("shareLog", s->shareLog(), true);
    expectEq("enableDebugLog", s->enableDebugLog(), false);
    expectEq("enableLog", s->enableLog(), false);
    expectEq("showApp", s->showApp(), false);
    expectEq("showHandler", s->showHandler(), false);
    expectEq("advanceRouteMode", s->advanceRouteMode(), false);
    expectEq("smScreenShowActive", s->smScreenShowActive(), true);
    expectEq("smScreenShowSpeed", s->smScreenShowSpeed(), true);
    expectEq("smScreenShowLatency", s->smScreenShowLatency(), false);
    expectEq("smScreenShowOk", s->smScreenShowOk(), true);
    expectEq("smScreenShowProtocol", s->smScreenShowProtocol(), false);
    expectEq("nodeTableSort", s->nodeTableSort(), std::optional<NodeTableSort>());
    // A position has no default, so callers can tell that none was stored, while the size below
    // falls back to 800 by 600.
    expectEq("windowX", s->windowX(), std::optional<double>());
    expectEq("windowY", s->windowY(), std::optional<double>());
    expectEq("windowWidth", s->windowWidth(), 800.0);
    expectEq("windowHeight", s->windowHeight(), 600.0);
    expectEq("themeMode", s->themeMode(), ThemeMode::system);
    expectEq("language", s->language(), std::optional<Language>());
    // Reading defaults writes nothing.
    s->flush();
    // The flush before this would have written anything pending, so a getter that stored its own
    // default would show up as a file.
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// Each value written here differs from its default, so a setter that stores nothing or a getter
// that ignores the file cannot pass unnoticed.
TEST_F(SettingsStoreTest, RestartKeepsEveryValueWrittenJustBeforeTheEnd) {
    // The odd 123 milliseconds would be lost if the time were saved in whole seconds.
    const QDateTime geo = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
    {
        const auto s = open();
        s->setInboundMode(InboundMode::systemProxy);
        s->setFakeDns(false);
        // A comma separates list items in Qt's INI format and the name is not ASCII, so it
        // survives only with proper quoting and encoding.
        s->setRoutingMode(QStringLiteral("我的, 模式"));
        s->setProxySelectorMode(ProxySelectorMode::auto_);
        s->setProxySelectorManualMode(ProxySelectorManualNodeSelectionMode::multiple);
        s->setProxySelectorManualMultipleBalanceStrategy(x::SelectorConfig::RANDOM);
        // Deliberately not in ascending order: the list must come back as given, not sorted.
        s->setLandHandlerIds({12, 7});
        s->setEnableSniffingTun(false);
        s->setTun46Setting(x::TunConfig::FOUR_ONLY);
        s->setProxyShare(true);
        s->setProxyShareListenAddress(QStringLiteral("192.168.1.2"));
        s->setProxyShareListenPort(7890);
        s->setSocksUdpAccociateAddress(QStringLiteral("10.0.0.1"));
        s->setUpdateInterval(60);
        s->setAutoUpdate(false);
        s->setLastGeoUpdate(geo);
        s->setShareLog(false);
        s->setEnableDebugLog(true);
        s->setEnableLog(true);
        s->setShowApp(true);
        s->setShowHandler(true);
        s->setAdvanceRouteMode(true);
        s->setSmScreenShowActive(false);
        s->setSmScreenShowSpeed(false);
        s->setSmScreenShowLatency(true);
        s->setSmScreenShowOk(false);
        s->setSmScreenShowProtocol(true);
        s->setNodeTableSort(NodeTableSort{Col::ping, -1});
        s->setWindowX(-12.5);
        s->setWindowY(40);
        s->setWindowWidth(1024.5);
        s->setWindowHeight(700);
        s->setThemeMode(ThemeMode::dark);
        s->setLanguage(Language::en);
        // Gone at once, as at quit: the deferred write has not run yet.
    }
    // The first store is destroyed by now without a flush() call, so its destructor must have
    // written everything.
    const auto s = open();
    expectEq("inboundMode", s->inboundMode(), InboundMode::systemProxy);
    expectEq("fakeDns", s->fakeDns(), false);
    expectEq("routingMode", s->routingMode(), RoutingMode(QStringLiteral("我的, 模式")));
    expectEq("proxySelectorMode", s->proxySelectorMode(), ProxySelectorMode::auto_);
    expectEq("proxySelectorManualMode", s->proxySelectorManualMode(), ProxySelectorManualNodeSelectionMode::multiple);
    expectEq("balance", s->proxySelectorManualMultipleBalanceStrategy(), x::SelectorConfig::RANDOM);
    expectEq("landHandlers", s->landHandlerIds(), QList<qint64>{12, 7});
    expectEq("enableSniffingTun", s->enableSniffingTun(), false);
    expectEq("tun46Setting", s->tun46Setting(), x::TunConfig::FOUR_ONLY);
    expectEq("proxyShare", s->proxyShare(), true);
    expectEq("proxyShareListenAddress", s->proxyShareListenAddress(), QStringLiteral("192.168.1.2"));
    expectEq("proxyShareListenPort", s->proxyShareListenPort(), 7890);
    expectEq("socksUdpAccociateAddress", s->socksUdpAccociateAddress(), QStringLiteral("10.0.0.1"));
    expectEq("updateInterval", s->updateInterval(), 60);
    expectEq("autoUpdate", s->autoUpdate(), false);
    expectEq("lastGeoUpdate", s->lastGeoUpdate(), std::optional<QDateTime>(geo));
    expectEq("shareLog", s->shareLog(), false);
    expectEq("enableDebugLog", s->enableDebugLog(), true);
    expectEq("enableLog", s->enableLog(), true);
    expectEq("showApp", s->showApp(), true);
    expectEq("showHandler", s->showHandler(), true);
    expectEq("advanceRouteMode", s->advanceRouteMode(), true);
    expectEq("smScreenShowActive", s->smScreenShowActive(), false);
    expectEq("smScreenShowSpeed", s->smScreenShowSpeed(), false);
    expectEq("smScreenShowLatency", s->smScreenShowLatency(), true);
    expectEq("smScreenShowOk", s->smScreenShowOk(), false);
    expectEq("smScreenShowProtocol", s->smScreenShowProtocol(), true);
    expectEq("nodeTableSort", s->nodeTableSort(), std::optional<NodeTableSort>(NodeTableSort{Col::ping, -1}));
    expectEq("windowX", s->windowX(), std::optional<double>(-12.5));
    expectEq("windowY", s->windowY(), std::optional<double>(40));
    expectEq("windowWidth", s->windowWidth(), 1024.5);
    expectEq("windowHeight", s->windowHeight(), 700.0);
    expectEq("themeMode", s->themeMode(), ThemeMode::dark);
    expectEq("language", s->language(), std::optional<Language>(Language::en));
    // A write that failed in the destructor has no return value to check; this list is where it
    // would show.
    EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SettingsStoreTest, WritesReachTheFileWithoutAFlush) {
    const auto s = open();
    s->setUpdateInterval(45);
    EXPECT_EQ(s->updateInterval(), 45);  // memory first
    // Waiting only turns the event loop, so the store must have scheduled this write itself. It
    // has to stay alive meanwhile, or the destructor could be what writes.
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return iniText().contains("updateInterval=45"); }));
}

// A burst of changes (a window drag, taps on a column title) is one write of the file once it is
// over, not one per change at the next turn of the loop.
TEST_F(SettingsStoreTest, ABurstOfChangesIsWrittenOnceItIsOver) {
    const auto s = open();
    s->setUpdateInterval(45);
    // Runs the events already due. A write set for the next turn of the loop would put 45 into the
    // file here.
    engine::testing::drainEvents();
    s->setUpdateInterval(46);
    engine::testing::drainEvents();
    // Still nothing after two changes and two turns: the write waits for the changes to stop. The
    // later wait then looks for 46, the last value.
    EXPECT_FALSE(iniText().contains("updateInterval")) << iniText().toStdString();
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return iniText().contains("updateInterval=46"); }));
}

TEST_F(SettingsStoreTest, CreatesItsFolderOnTheFirstWrite) {
    // Three levels are missing, so the whole path has to be created, not just the last folder.
    const QString folder = m_dir.filePath(QStringLiteral("not/yet/there"));
    SettingsStore s(folder);
    s.setAutoUpdate(false);
    EXPECT_TRUE(s.flush());
    // The default is true, so false can only come from the file written in the new folder.
    EXPECT_FALSE(SettingsStore(folder).autoUpdate());
}

// Its links and choices are the user's own: the file is written private, also over a file that
// an earlier version left readable.
TEST_F(SettingsStoreTest, TheFileIsPrivate) {
    {
        SettingsStore s(m_dir.path());
        s.setAutoUpdate(false);
        ASSERT_TRUE(s.flush());
    }
    // The name is spelled out instead of taken from kFileName, which pins the name on disk as
    // well.
    const QString file = QDir(m_dir.path()).filePath(QStringLiteral("settings.ini"));
    EXPECT_EQ(engine::testing::fileMode(file), 0600);
    // Loosens the mode so that the second write has to tighten it again; keeping the mode of the
    // replaced file would leave 0644.
    ASSERT_TRUE(engine::testing::setFileMode(file, 0644));
    SettingsStore again(m_dir.path());
    // Differs from the stored false, so the flush has a change to write; the mode is expected to
    // be restored by that write.
    again.setAutoUpdate(true);
    ASSERT_TRUE(again.flush());
    EXPECT_EQ(engine::testing::fileMode(file), 0600);
    EXPECT_TRUE(SettingsStore(m_dir.path()).autoUpdate());
}

// Pins the format on disk. Existing files hold these numbers, so reordering an enumeration would
// silently change what they mean: systemProxy is 1, Language::zh is 0 and Col::active is 10.
TEST_F(SettingsStoreTest, StoresPlainTextWithEnumerationsByIndexOrProtocolNumber) {
    const auto s = open();
    s->setInboundMode(InboundMode::systemProxy);
    s->setTun46Setting(x::TunConfig::BOTH);
    s->setLanguage(Language::zh);
    s->setNodeTableSort(NodeTableSort{Col::active, 1});
    s->setLandHandlerIds({12, 7});
    s->setLastGeoUpdate(QDateTime::fromMSecsSinceEpoch(1234));
    s->setWindowX(-12.5);
    s->setFakeDns(false);
    ASSERT_TRUE(s->flush());
    const QByteArray ini = iniText();
    // Each entry is searched for in the whole text, so the order of keys in the file is free.
    for (const char* line : {"inboundMode=1", "tun46Setting=1", "language=0", "sortCol=10", "sortOrder=1",
                             "proxySelectorManualLandHandlers=12, 7", "lastGeoUpdate=1234",
                             "windowX=-12.5", "fakeDns=false"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(ini.contains(line)) << ini.toStdString();
    }
}

// The first start settles the inbound mode by the program's rights; a later start keeps it.
TEST_F(SettingsStoreTest, TheFirstStartTakesTunOnlyWithTheRightAndAStoredChoiceStays) {
    struct Case {
        const char* name;
        QByteArray stored;  // the file before the start, empty for a fresh profile
        bool mayRunTun;
        InboundMode expected;
    };
    const Case cases[] = {
        {"fresh without the right", "", false, InboundMode::systemProxy},
        {"fresh with the right", "", true, InboundMode::tun},
        {"stored tun without the right", "inboundMode=0\n", false, InboundMode::tun},
        {"stored proxy with the right", "inboundMode=1\n", true, InboundMode::systemProxy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir profile;  // a file of its own: the settings of one file are shared in a process
        // A fresh profile gets no file at all, which is different from a file with an empty group.
        if (!c.stored.isEmpty()) {
            QFile file(QDir(profile.path()).filePath(QString::fromLatin1(SettingsStore::kFileName)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file object ends with this block, which closes it and puts the text on disk
            // before the store opens it.
            file.write("[General]\n" + c.stored);
        }
        // This store lives for one statement; its destructor writes the settled mode before the
        // next store reads it.
        SettingsStore(profile.path()).settleFirstInboundMode(c.mayRunTun);
        SettingsStore later(profile.path());
        EXPECT_EQ(later.inboundMode(), c.expected);
        // The rights are reversed to show that the first decision holds. It must therefore be
        // stored even when it equals the default: if tun were left out of the file, this start
        // without the right would look like a first one and switch to systemProxy.
        later.settleFirstInboundMode(!c.mayRunTun);  // the next start, with the other rights
        EXPECT_EQ(SettingsStore(profile.path()).inboundMode(), c.expected);
    }
}

TEST_F(SettingsStoreTest, BadStoredValuesReadAsDefaults) {
    // Each key is bad in its own way: numbers outside an enumeration (sortCol=11, where the last
    // known column is stored as 10), text for a number, a value past 32 bits, a fraction for an
    // index, and nan, which parses as a double but is no position.
    writeIni("inboundMode=7\nfakeDns=maybe\nstdRoutingMode=9\nproxySelectorMode=-1\n"
             "proxySelectorManualMultipleBalanceStrategy=2\ntun46Setting=3\nproxyShareListenPort=abc\n"
             "updateInterval=99999999999\nwindowWidth=wide\nwindowX=nan\nlanguage=2\nthemeMode=1.5\n"
             "sortCol=11\nsortOrder=1\nproxySelectorManualLandHandlers=12, x, 0x3, 7\nlastGeoUpdate=soon\n"
             "customRoutingMode=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\aUnknown\\0)\n");
    // One open reads them all, so a bad value must neither make the open throw nor disturb the
    // other keys.
    const auto s = open();
    EXPECT_EQ(s->inboundMode(), InboundMode::tun);
    EXPECT_TRUE(s->fakeDns());
    // Both routing keys are unusable here, the index 9 and the custom name, so neither can stand
    // in for the other and the default remains.
    EXPECT_EQ(s->routingMode(), RoutingMode(DefaultRouteMode::black));
    EXPECT_EQ(s->proxySelectorMode(), ProxySelectorMode::manual);
    EXPECT_EQ(s->proxySelectorManualMultipleBalanceStrategy(), x::SelectorConfig::MEMORY);
    EXPECT_EQ(s->tun46Setting(), x::TunConfig::DYNAMIC);
    EXPECT_EQ(s->proxyShareListenPort(), 1080);
    EXPECT_EQ(s->updateInterval(), 300);
    EXPECT_EQ(s->windowWidth(), 800.0);
    EXPECT_FALSE(s->windowX().has_value());
    EXPECT_FALSE(s->language().has_value());
    EXPECT_EQ(s->themeMode(), ThemeMode::system);
    EXPECT_FALSE(s->nodeTableSort().has_value());
    // A list is filtered entry by entry instead of being dropped whole: "x" and the hexadecimal
    // "0x3" go, 12 and 7 stay in order.
    EXPECT_EQ(s->landHandlerIds(), (QList<qint64>{12, 7}));
    EXPECT_FALSE(s->lastGeoUpdate().has_value());
}

// The mode is stored under stdRoutingMode or customRoutingMode depending on its kind. Setting one
// kind removes the key of the other; with both present, a reader would have two answers.
TEST_F(SettingsStoreTest, RoutingModeKeepsExactlyOneOfItsTwoKeys) {
    const auto s = open();
    s->setRoutingMode(QStringLiteral("Custom"));
    EXPECT_EQ(s->routingMode(), RoutingMode(QStringLiteral("Custom")));
    EXPECT_FALSE(s->contains(QStringLiteral("stdRoutingMode")));
    s->setRoutingMode(DefaultRouteMode::white);
    EXPECT_EQ(s->routingMode(), RoutingMode(DefaultRouteMode::white));
    EXPECT_FALSE(s->contains(QStringLiteral("customRoutingMode")));
    // The checks above look at memory; after the flush the same rule is checked in the file.
    ASSERT_TRUE(s->flush());
    EXPECT_TRUE(iniText().contains("stdRoutingMode=1"));
    EXPECT_FALSE(iniText().contains("customRoutingMode"));
}

TEST_F(SettingsStoreTest, ManualSelectorBalancesRandomlyInSingleMode) {
    const auto s = open();
    s->setProxySelectorManualMode(ProxySelectorManualNodeSelectionMode::single);
    // Chosen on purpose to differ from the RANDOM expected below: in single mode the stored
    // strategy is ignored when the config is built.
    s->setProxySelectorManualMultipleBalanceStrategy(x::SelectorConfig::MEMORY);
    s->setLandHandlerIds({12, 7});
    x::SelectorConfig config = s->manualSelectorConfig();
    EXPECT_EQ(config.tag(), "代理");
    // Only nodes marked as selected pass the filter, not all of them.
    EXPECT_TRUE(config.filter().selected());
    EXPECT_FALSE(config.filter().all());
    EXPECT_EQ(config.strategy(), x::SelectorConfig::ALL);
    EXPECT_EQ(config.balancestrategy(), x::SelectorConfig::RANDOM);
    // The repeated field is copied into a vector so that length, order and values are compared in
    // one step.
    EXPECT_EQ(std::vector<std::uint32_t>(config.landhandlers().begin(), config.landhandlers().end()),
              (std::vector<std::uint32_t>{12, 7}));

    s->setProxySelectorManualMode(ProxySelectorManualNodeSelectionMode::multiple);
    // The strategy set before is back, so single mode overrides it only in the built config and
    // leaves the stored value alone.
    EXPECT_EQ(s->manualSelectorConfig().balancestrategy(), x::SelectorConfig::MEMORY);
}

// The setter takes any 64-bit id; the range is checked when the config is built. A plain cast
// would turn 4294967296 into 0 and -1 into 4294967295, naming another node instead of failing.
TEST_F(SettingsStoreTest, ManualSelectorRefusesALandingNodeIdOutside32Bits) {
    const auto s = open();
    struct Case {
        qint64 id;
        const char* error;  // none: the id is sent
    };
    for (const Case& c : std::vector<Case>{{0, nullptr},
                                           {4'294'967'295, nullptr},
                                           {4'294'967'296, "Value (4294967296) is not an unsigned int32"},
                                           {5'000'000'000, "Value (5000000000) is not an unsigned int32"},
                                           {-1, "Value (-1) is not an unsigned int32"}}) {
        SCOPED_TRACE(c.id);
        // The valid 12 comes first: one bad id must refuse the whole config, not yield a shorter
        // list.
        s->setLandHandlerIds({12, c.id});
        try {
            const x::SelectorConfig config = s->manualSelectorConfig();
            if (c.error) {
                // ADD_FAILURE records the failure and lets the remaining ids run; FAIL would leave
                // the test.
                ADD_FAILURE() << "no error, expected: " << c.error;
                continue;
            }
            // Compared in 64 bits, so the expected id is not itself narrowed before the
            // comparison.
            EXPECT_EQ(std::vector<std::uint64_t>(config.landhandlers().begin(), config.landhandlers().end()),
                      (std::vector<std::uint64_t>{12, static_cast<std::uint64_t>(c.id)}));
        } catch (const engine::AppError& error) {
            // Stops here if an id that should be accepted threw, since the next line needs a real
            // string and not a null pointer.
            ASSERT_NE(c.error, nullptr);
            EXPECT_EQ(error.text().toStdString(), c.error);
            EXPECT_EQ(error.codeName(), QStringLiteral("range"));
        }
    }
}

// Positions are accepted from -100000 to 100000 and sizes from 1 to 100000, both ends included.
// Each value is judged alone: with windowX at 2147483000, windowY still reads 10 and the width
// 5000, and the height falls back to 600 only because the file has none.
TEST_F(SettingsStoreTest, WindowGeometryOutOfRangeReadsAsUnsetOrTheDefault) {
    struct Case {
        const char* name;
        QByteArray ini;
        std::optional<double> x, y;
        double width, height;
    };
    for (const Case& c : std::vector<Case>{
             {"limits_kept", "windowX=-100000\nwindowY=100000\nwindowWidth=100000\nwindowHeight=1\n", -100000.0,
              100000.0, 100000, 1},
             {"position_past_int", "windowX=2147483000\nwindowY=10\nwindowWidth=5000\n", std::nullopt, 10.0,
              5000, 600},
             {"just_past_the_limits", "windowX=100000.5\nwindowY=-100001\nwindowWidth=100001\nwindowHeight=0.5\n",
              std::nullopt, std::nullopt, 800, 600},
             {"huge_and_negative", "windowX=-1e300\nwindowY=1e20\nwindowWidth=1e12\nwindowHeight=-700\n",
              std::nullopt, std::nullopt, 800, 600},
             {"zero_size", "windowWidth=0\nwindowHeight=0\n", std::nullopt, std::nullopt, 800, 600},
         }) {
        SCOPED_TRACE(c.name);
        writeIni(c.ini);
        // Each round ends with this store destroyed, before the file is rewritten for the next
        // case.
        const auto s = open();
        EXPECT_EQ(s->windowX(), c.x);
        EXPECT_EQ(s->windowY(), c.y);
        EXPECT_EQ(s->windowWidth(), c.width);
        EXPECT_EQ(s->windowHeight(), c.height);
    }
}

// A number edited into the file by hand reaches no caller unless its setting can take it: the
// port of a shared proxy, the core's interval and the node table's order would fail or mislead
// where they are used.
TEST_F(SettingsStoreTest, NumbersOutsideTheirSettingsRangeReadAsTheDefault) {
    struct Case {
        QByteArray line;
        // The check travels with the row, so settings of different types can share one table.
        std::function<bool(const SettingsStore&)> readsDefault;
    };
    const auto port = [](const SettingsStore& s) { return s.proxyShareListenPort() == 1080; };
    const auto interval = [](const SettingsStore& s) { return s.updateInterval() == 300; };
    const auto geo = [](const SettingsStore& s) { return !s.lastGeoUpdate(); };
    const auto sort = [](const SettingsStore& s) { return !s.nodeTableSort(); };
    // Several values would look valid after narrowing: 4294967297 cut to 32 bits is port 1. Others
    // sit just past an edge, such as 65536 for the port or 9 for the interval. The sort rows use a
    // good column, so the refusal comes from the direction, which must be 1 or -1.
    const Case cases[] = {
        {"proxyShareListenPort=-70000", port},       {"proxyShareListenPort=0", port},
        {"proxyShareListenPort=65536", port},        {"proxyShareListenPort=4294967297", port},
        {"updateInterval=-5", interval},             {"updateInterval=0", interval},
        {"updateInterval=9", interval},              {"updateInterval=1441", interval},
        {"lastGeoUpdate=-1", geo},                   {"lastGeoUpdate=9223372036854775807", geo},
        {"sortCol=3\nsortOrder=0", sort},             {"sortCol=3\nsortOrder=2", sort},
        {"sortCol=3\nsortOrder=-2147483649", sort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QTemporaryDir profile;  // a file of its own: the settings of one file are shared in a process
        QFile file(QDir(profile.path()).filePath(QString::fromLatin1(SettingsStore::kFileName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + c.line + "\n");
        // The file object is still in scope when the store opens the path, so it is closed by hand
        // to get the buffered text onto disk.
        file.close();
        EXPECT_TRUE(c.readsDefault(SettingsStore(profile.path())));
    }
    // The edges themselves are settings the program can store.
    writeIni("proxyShareListenPort=65535\nupdateInterval=10\nsortCol=3\nsortOrder=-1\nlastGeoUpdate=0\n");
    const auto s = open();
    EXPECT_EQ(s->proxyShareListenPort(), 65535);
    EXPECT_EQ(s->updateInterval(), 10);
    // Column 3 with direction -1 is a complete sort, which shows that the rows above failed on
    // their direction alone.
    EXPECT_EQ(s->nodeTableSort(), std::optional<NodeTableSort>(NodeTableSort{Col::remarkProtocol, -1}));
    // Zero is a real time, the start of the epoch, and must not be taken for "never updated".
    EXPECT_EQ(s->lastGeoUpdate(), std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(0)));
}

// An empty optional deletes the keys instead of storing a marker. A sort occupies two keys and
// both have to go, or half of it would stay behind.
TEST_F(SettingsStoreTest, SortAndLanguageCanBeRemoved) {
    const auto s = open();
    s->setNodeTableSort(NodeTableSort{Col::speed, 1});
    s->setNodeTableSort(std::nullopt);
    EXPECT_FALSE(s->contains(QStringLiteral("sortCol")));
    EXPECT_FALSE(s->contains(QStringLiteral("sortOrder")));

    s->setLanguage(Language::zh);
    s->setLanguage(std::nullopt);
    EXPECT_FALSE(s->contains(QStringLiteral("language")));
    ASSERT_TRUE(s->flush());
    // Flushed first, so the store opened here finds the removal already in the file.
    EXPECT_FALSE(open()->language().has_value());
}

// A sort needs its column and its direction; with one missing it reads as no sort instead of
// guessing a direction.
TEST_F(SettingsStoreTest, OnlyAStoredColumnIsNotASort) {
    writeIni("sortCol=3\n");
    EXPECT_FALSE(open()->nodeTableSort().has_value());
}

// Walks through one failure and the recovery: a good state is saved, the file is made impossible
// to replace, three changes fail together, and after the obstacle is gone a new change is saved.
TEST_F(SettingsStoreTest, AFailedWriteIsReportedAndUndoneInMemoryAndTheNextOneHolds) {
    const auto s = open();
    // These two values, once flushed, are the state that the rollback has to return to.
    s->setFakeDns(false);
    s->setLanguage(Language::zh);
    ASSERT_TRUE(s->flush());
    QStringList undone;
    const auto follow = s->undone().subscribe([&undone](const QStringList& keys) { undone << keys; });
    // A folder where the file should go: the atomic replace cannot succeed.
    ASSERT_TRUE(QFile::remove(iniPath()));
    ASSERT_TRUE(QDir().mkdir(iniPath()));
    // The three changes cover the three kinds of rollback: a key the file never had, a key with
    // another value, and a removed key.
    s->setShareLog(false);
    s->setFakeDns(true);
    s->setLanguage(std::nullopt);
    EXPECT_FALSE(s->flush());
    // One failed write gives one report, however many keys it carried. The ASSERT also protects
    // first() below from an empty list.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().startsWith(QStringLiteral("settings write error: "))) << reported.first().toStdString();
    // Memory holds what the file holds, the removed key included.
    EXPECT_TRUE(s->shareLog());
    // Back to the saved false, not to the default true: the rollback goes to the file's content.
    EXPECT_FALSE(s->fakeDns());
    EXPECT_EQ(s->language(), Language::zh);
    // The undone keys may arrive through the event loop, so the test waits for them, for up to
    // five seconds.
    ASSERT_TRUE(processEventsUntil([&] { return !undone.isEmpty(); }, 5s));
    // Sorted because the order in which the keys are announced does not matter here, only which
    // ones.
    undone.sort();
    EXPECT_EQ(undone, (QStringList{"fakeDns", "language", "shareLog"}));
    // Nothing is left to write: the quit's flush says nothing more.
    EXPECT_TRUE(s->flush());
    // The failed changes were dropped and are not retried, so the second flush succeeds although
    // the folder is still in the way.
    EXPECT_EQ(reported.size(), 1);
    // Once the file can be written, a change holds, in memory and in the file.
    ASSERT_TRUE(QDir().rmdir(iniPath()));
    // The same change that failed before; the earlier failure must not block later writes.
    // Removing the folder worked only because it was empty, so the failed attempt left nothing
    // inside it.
    s->setShareLog(false);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(reported.size(), 1) << reported.join('\n').toStdString();
    EXPECT_FALSE(s->shareLog());
    // Read through another store to show that the value reached the file and not just the memory
    // of the first one.
    EXPECT_FALSE(open()->shareLog());
}

// A missing file means a fresh install and reads as defaults, but a path that exists and cannot be
// read, here a folder, makes the constructor throw, so the caller gets no store at all.
TEST_F(SettingsStoreTest, AnUnreadableFileFailsTheOpen) {
    ASSERT_TRUE(QDir().mkdir(iniPath()));
    EXPECT_THROW(open(), engine::AppError);
}

} // namespace
