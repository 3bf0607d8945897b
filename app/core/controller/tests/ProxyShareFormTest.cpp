/*
 * Tests the proxy sharing form from typed text to running core. Table tests feed text through
 * isValidPort and validateProxyShareForm and compare whole results, then proxyShareEndpoints is
 * checked against a made-up list of machine addresses. The save tests go through
 * ControllerFixture: they write with saveProxyShareSettings, where std::nullopt means accepted,
 * and read back with loadProxyShareForm to see what reached the settings. The last one first
 * connects, then counts the calls that arrive at the fixture's devcore.
 */
#include "ControllerFixture.h"
#include "ProxyShareForm.h"

#include "AppLocalizations.h"
#include "PortFinder.h"
#include "SettingsStore.h"
#include "TestSupport.h"

namespace core::testing {
namespace {

using engine::testing::processEventsUntil;

const settings::AppLocalizations kEnglish(settings::Language::en);

// Surrounding spaces and a plus sign are accepted, and so is 0, which the form check refuses
// separately. 4294967376 is 2^32 + 80, so a parser that wrapped to 32 bits would wrongly read it
// as port 80.
TEST(ProxyShareValidation, PortReadsAsAnIntegerUpTo65535) {
    const std::vector<std::pair<const char*, bool>> table{
        {"1080", true}, {" 80 ", true}, {"+5", true}, {"0", true}, {"65535", true},
        {"65536", false}, {"-1", false}, {"", false}, {"80a", false}, {"4294967376", false}};
    for (const auto& [text, valid] : table) {
        SCOPED_TRACE(text);
        EXPECT_EQ(isValidPort(QString::fromLatin1(text)), valid);
    }
}

// Initialisers go by position: form is switch, address, port, UDP address; errors is address,
// port, UDP address, where {} means no message for that field. The port stays text so that a case
// can hold "" or "abc".
struct FormCase {
    const char* name;
    ProxyShareForm form;
    ProxyShareFieldErrors errors;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class ProxyShareFormCheck : public ::testing::TestWithParam<FormCase> {};

TEST_P(ProxyShareFormCheck, GivesTheFieldMessages) {
    // Comparing the whole struct also catches a message on a field that should have none.
    EXPECT_EQ(validateProxyShareForm(GetParam().form, kEnglish), GetParam().errors);
}

const QString kInvalidIp = QStringLiteral("Invalid IP");
const QString kInvalidPort = QStringLiteral("Invalid Port");

// The last argument turns each case name into part of the test name, so names must be unique and
// use just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, ProxyShareFormCheck,
    ::testing::Values(
        FormCase{"lan_address", {true, "192.168.1.20", "65535", ""}, {}},
        FormCase{"udp_address", {true, "0.0.0.0", "1080", "192.168.1.20"}, {}},
        FormCase{"host_name", {true, "my-pc.local", "1080", ""}, {kInvalidIp, {}, {}}},
        FormCase{"empty_address", {true, "", "1080", ""}, {QStringLiteral("Invalid Address"), {}, {}}},
        FormCase{"port_too_big", {true, "0.0.0.0", "70000", ""}, {{}, kInvalidPort, {}}},
        FormCase{"empty_port", {true, "0.0.0.0", "", ""}, {{}, kInvalidPort, {}}},
        FormCase{"port_zero", {true, "0.0.0.0", "0", ""},
                 {{}, QStringLiteral("Port 0 cannot be shared: the other machine would not know the port"), {}}},
        FormCase{"letters_for_udp", {true, "0.0.0.0", "1080", "abc"}, {{}, {}, kInvalidIp}},
        FormCase{"switch_off_checks_nothing", {false, "", "abc", "abc"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProxyShareValidation, MessagesFollowTheLanguage) {
    // All three fields are wrong at once, which shows that checking goes on after the first error.
    const auto errors = validateProxyShareForm({true, "", "x", "y"}, settings::AppLocalizations(settings::Language::zh));
    EXPECT_EQ(errors, (ProxyShareFieldErrors{QStringLiteral("地址有误"), QStringLiteral("端口有误"),
                                             QStringLiteral("无效的IP")}));
}

// What the other machine enters: this machine's addresses (not the wildcard) with the port.
TEST(ProxyShareEndpoints, NameThisMachinesAddressesForAWildcard) {
    // The loopback entries and the link-local fe80::1 are there to be left out. The v4 wildcard
    // yields the two remaining IPv4 addresses, while "::" yields those and the IPv6 one, bracketed
    // so that its colons stay apart from the port's.
    const QStringList machine{"127.0.0.1", "192.168.1.5", "::1", "fe80::1", "10.0.0.2", "2001:db8::5"};
    const struct {
        const char* name;
        QString address;
        QStringList expected;
    } cases[] = {
        {"any v4", "0.0.0.0", {"192.168.1.5:1080", "10.0.0.2:1080"}},
        {"any v6", "::", {"192.168.1.5:1080", "10.0.0.2:1080", "[2001:db8::5]:1080"}},
        {"one address", "192.168.1.5", {"192.168.1.5:1080"}},
        {"one v6 address", "2001:db8::5", {"[2001:db8::5]:1080"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(proxyShareEndpoints({true, c.address, "1080", ""}, machine), c.expected);
    }
    EXPECT_TRUE(proxyShareEndpoints({true, "0.0.0.0", "0", ""}, machine).isEmpty()) << "no port to name";
}

class ProxyShareSaveTest : public ControllerFixture {};

TEST_F(ProxyShareSaveTest, NothingStoredShowsTheDefaultsAndSaveStoresTheFour) {
    EXPECT_EQ(loadProxyShareForm(*m_settings), (ProxyShareForm{false, "0.0.0.0", "1080", ""}));
    EXPECT_EQ(saveProxyShareSettings({true, "192.168.1.20", "65535", "192.168.1.21"}, *m_settings, *m_controller,
                                     kEnglish),
              std::nullopt);
    // Values that all differ from the defaults prove that each of the four was stored.
    EXPECT_EQ(loadProxyShareForm(*m_settings), (ProxyShareForm{true, "192.168.1.20", "65535", "192.168.1.21"}));
}

TEST_F(ProxyShareSaveTest, ARefusedFormStoresNothing) {
    const auto errors = saveProxyShareSettings({true, "192.168.1.20", "70000", ""}, *m_settings, *m_controller, kEnglish);
    ASSERT_TRUE(errors.has_value());
    EXPECT_EQ(errors->port, std::optional<QString>(kInvalidPort));
    // The address was valid, yet it is not stored either: a refusal must come before the first
    // write.
    EXPECT_EQ(loadProxyShareForm(*m_settings), (ProxyShareForm{false, "0.0.0.0", "1080", ""}));
}

// The hidden port is not checked, but a text that is not a port must not half-write the
// settings or escape as an error: it keeps the stored port, the rest is stored.
TEST_F(ProxyShareSaveTest, SwitchOffWithAPortThatIsNoNumberKeepsTheStoredPort) {
    // 2080 differs from the default 1080, so the test can tell a kept port from one reset to the
    // default.
    m_settings->setProxyShareListenPort(2080);
    EXPECT_EQ(saveProxyShareSettings({false, "10.0.0.1", "abc", "10.0.0.2"}, *m_settings, *m_controller, kEnglish),
              std::nullopt);
    EXPECT_EQ(loadProxyShareForm(*m_settings), (ProxyShareForm{false, "10.0.0.1", "2080", "10.0.0.2"}));
}

TEST_F(ProxyShareSaveTest, SavingOnARunningCoreAddsThenRemovesTheSharedInbound) {
    connect(settings::InboundMode::systemProxy);
    // Asking for a free port avoids a clash with whatever already listens on the test machine.
    const QString port = QString::number(SystemPortFinder().findFreePorts(1).at(0));
    ASSERT_EQ(saveProxyShareSettings({true, "127.0.0.1", port, ""}, *m_settings, *m_controller, kEnglish), std::nullopt);
    // The save can return before its call reaches the core, so events are processed until the
    // count is right.
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->devcore().count(QStringLiteral("AddInbound")) == 1; }));
    ASSERT_EQ(saveProxyShareSettings({false, "127.0.0.1", port, ""}, *m_settings, *m_controller, kEnglish), std::nullopt);
    // The save that switched it on removed first, finding none.
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->devcore().count(QStringLiteral("RemoveInbound")) == 2; }));
    // A single Start means that switching sharing on and off left the tunnel running instead of
    // restarting it.
    EXPECT_EQ(m_stack->devcore().tunnelCalls(), QStringList{"Start"});
}

} // namespace
} // namespace core::testing
