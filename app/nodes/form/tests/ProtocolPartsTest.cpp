/*
 * Tests the VMess, VLESS and Hysteria2 parts, first on messages of their own and then inside an
 * outbound form. A part edits the message it was given, so these tests call setters, run validate,
 * and look at that same message to see what was written or left alone. Stored nodes are opened
 * through OutboundForm, where the values of a new node fill the gaps, and the result is unpacked
 * from the node it builds.
 */
#include "FormFixtures.h"
#include "Hysteria2Form.h"
#include "OutboundForm.h"
#include "VlessForm.h"
#include "VmessForm.h"

#include "AnyPacking.h"

#include "x/proxy/proxy.pb.h"

#include <google/protobuf/any.pb.h>

namespace nodes::testing {
namespace {

struct UuidCase {
    const char* name;
    QString text;
    QString message;   // empty: accepted and written as typed

    friend void PrintTo(const UuidCase& value, std::ostream* out) { *out << value.name; }
};

class UuidField : public ::testing::TestWithParam<UuidCase> {};

TEST_P(UuidField, VmessAndVlessShareTheRule) {
    x::proxy::VmessClientConfig vmess;
    VmessForm vmessForm(vmess);
    vmessForm.setUuid(GetParam().text);
    x::proxy::VlessClientConfig vless;
    VlessForm vlessForm(vless);
    vlessForm.setUuid(GetParam().text);

    const QString vmessMessage = messagesOf(vmessForm.validate(english())).value(QStringLiteral("uuid"));
    EXPECT_EQ(vmessMessage, GetParam().message);
    EXPECT_EQ(messagesOf(vlessForm.validate(english())).value(QStringLiteral("uuid")), GetParam().message);
    // Refused text is not written, so both ids must still be empty, as in a new message.
    const std::string written = GetParam().message.isEmpty() ? GetParam().text.toStdString() : std::string();
    EXPECT_EQ(vmess.id(), written);
    EXPECT_EQ(vless.id(), written);
}

// Case is kept as typed. The third group decides two of the cases: it may start with 8 but not
// with 9, although both are hexadecimal digits. The dashes are required, the all-zero UUID passes,
// and too_long has 13 digits in its last group where 12 belong.
INSTANTIATE_TEST_SUITE_P(
    All, UuidField,
    ::testing::Values(UuidCase{"lower_case", "b831381d-6324-4d53-ad4f-8cda48b30811", ""},
                      UuidCase{"upper_case_kept", "B831381D-6324-4D53-AD4F-8CDA48B30811", ""},
                      UuidCase{"third_group_8", "b831381d-6324-8d53-ad4f-8cda48b30811", ""},
                      UuidCase{"third_group_9", "b831381d-6324-9d53-ad4f-8cda48b30811", "Invalid UUID"},
                      UuidCase{"all_zero", "00000000-0000-0000-0000-000000000000", ""},
                      UuidCase{"not_hex", "g831381d-6324-4d53-ad4f-8cda48b30811", "Invalid UUID"},
                      UuidCase{"no_dashes", "b831381d63244d53ad4f8cda48b30811", "Invalid UUID"},
                      UuidCase{"too_long", "b831381d-6324-4d53-ad4f-8cda48b308110", "Invalid UUID"},
                      UuidCase{"empty", "", "UUID cannot be empty"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VmessForm, AlterIdIsANonNegative32BitNumber) {
    // 4294967295 is 2^32 - 1, the largest number the field can hold, and 4294967296 is one more.
    const std::pair<QString, QString> cases[] = {
        {"0", ""},
        {"4294967295", ""},
        {"", "AlterId cannot be empty"},
        {"-1", "AlterId must be a non-negative integer"},
        {"4294967296", "AlterId must be a non-negative integer"},
        {"abc", "AlterId must be a non-negative integer"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        x::proxy::VmessClientConfig vmess;
        // Starting from 7 tells a refused number from a written one: after "-1" the message must
        // still hold 7, after "0" it must hold 0.
        vmess.set_alterid(7);
        VmessForm form(vmess);
        form.setAlterId(text);
        // The UUID is empty in this test and fails as well, so only the alterId entry is picked
        // out. A good alter id is written in spite of that other error.
        EXPECT_EQ(messagesOf(form.validate(english())).value(QStringLiteral("alterId")), message);
        EXPECT_EQ(vmess.alterid(), message.isEmpty() ? text.toUInt() : 7u);
    }
}

// Texts for the two fields and the complete set of messages expected in each language; empty maps
// mean that the texts are accepted.
struct SecondsCase {
    const char* name;
    QString idleTimeout;
    QString keepAlive;
    QMap<QString, QString> english;
    QMap<QString, QString> chinese;

    friend void PrintTo(const SecondsCase& value, std::ostream* out) { *out << value.name; }
};

class Hysteria2Seconds : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(Hysteria2Seconds, ChecksTheirRangesAndWriteZeroWhenEmpty) {
    for (const bool inChinese : {false, true}) {
        // validate writes into the message, so each language starts from a fresh one.
        x::proxy::Hysteria2ClientConfig message = initialSlotMessages().hysteria2;
        Hysteria2Form form(message);
        form.setMaxIdleTimeout(GetParam().idleTimeout);
        form.setKeepAlivePeriod(GetParam().keepAlive);
        const auto messages = messagesOf(form.validate(inChinese ? chinese() : english()));
        EXPECT_EQ(messages, inChinese ? GetParam().chinese : GetParam().english);
        if (messages.isEmpty()) {
            // toUInt gives 0 for empty text, which is also what an emptied field must write.
            EXPECT_EQ(message.quic().maxidletimeout(), GetParam().idleTimeout.toUInt());
            EXPECT_EQ(message.quic().keepaliveperiod(), GetParam().keepAlive.toUInt());
        }
    }
}

QMap<QString, QString> idleRefused() { return {{"maxIdleTimeout", "Need to be between 4 and 120"}}; }
QMap<QString, QString> idleRefusedZh() { return {{"maxIdleTimeout", "需在[4, 120]之间"}}; }

// Both ranges include their ends: 4 to 120 for the idle timeout and 2 to 60 for the keep-alive.
// 4294967300 is 2^32 + 4 and would become an acceptable 4 if it were cut to 32 bits, so it has to
// be judged at full size. Text that is no number gets a different message from a number out of
// range.
INSTANTIATE_TEST_SUITE_P(
    All, Hysteria2Seconds,
    ::testing::Values(
        SecondsCase{"lowest", "4", "2", {}, {}},
        SecondsCase{"highest", "120", "60", {}, {}},
        SecondsCase{"empty", "", "", {}, {}},
        SecondsCase{"idle_too_low", "3", "10", idleRefused(), idleRefusedZh()},
        SecondsCase{"idle_too_high", "121", "10", idleRefused(), idleRefusedZh()},
        SecondsCase{"idle_beyond_32_bits", "4294967300", "10", idleRefused(), idleRefusedZh()},
        SecondsCase{"keep_alive_too_low", "30", "1", {{"keepAlivePeriod", "Need to be between 2 and 60"}},
                    {{"keepAlivePeriod", "必须在2到60之间"}}},
        SecondsCase{"keep_alive_too_high", "30", "61", {{"keepAlivePeriod", "Need to be between 2 and 60"}},
                    {{"keepAlivePeriod", "必须在2到60之间"}}},
        SecondsCase{"not_numbers", "x", "y", {{"maxIdleTimeout", "Invalid number"}, {"keepAlivePeriod", "Invalid number"}},
                    {{"maxIdleTimeout", "数字无效"}, {"keepAlivePeriod", "数字无效"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hysteria2Form, WindowsShowTheOlderMebibyteFieldsInBytesAndSaveBytesOnly) {
    x::proxy::Hysteria2ClientConfig message = initialSlotMessages().hysteria2;
    // 8 mebibytes are 8 * 1024 * 1024 = 8388608 bytes, the text expected from the form below.
    message.mutable_quic()->set_initialstreamreceivewindow(8);
    message.mutable_quic()->set_maxconnectionreceivewindowbytes(123);
    Hysteria2Form form(message);
    EXPECT_EQ(form.window(Hysteria2Form::Window::initialStream), QStringLiteral("8388608"));
    EXPECT_EQ(form.window(Hysteria2Form::Window::maxConnection), QStringLiteral("123"));
    // An emptied window is accepted and saved as 0 bytes.
    form.setWindow(Hysteria2Form::Window::maxStream, QString());
    ASSERT_TRUE(form.validate(english()).isEmpty());
    EXPECT_EQ(message.quic().initialstreamreceivewindowbytes(), 8388608u);
    // The older field is cleared on saving, so the size is stored in one place only.
    EXPECT_EQ(message.quic().initialstreamreceivewindow(), 0u);
    EXPECT_EQ(message.quic().maxstreamreceivewindowbytes(), 0u);
    EXPECT_EQ(message.quic().maxconnectionreceivewindowbytes(), 123u);
}

TEST(Hysteria2Form, NumbersOutsideTheirFieldAreRefusedAndNotWritten) {
    x::proxy::Hysteria2ClientConfig message = initialSlotMessages().hysteria2;
    Hysteria2Form form(message);
    form.setWindow(Hysteria2Form::Window::initialStream, QStringLiteral("-1"));
    form.setWindow(Hysteria2Form::Window::maxStream, QStringLiteral("1 MB"));
    // One more than the largest 32-bit number. The other texts fail for a minus sign or a unit,
    // and a single validate has to report all four.
    form.setTx(QStringLiteral("4294967296"));
    form.setRx(QStringLiteral("-3"));
    EXPECT_EQ(messagesOf(form.validate(english())),
              (QMap<QString, QString>{{"initialStreamReceiveWindow", "Invalid number"},
                                      {"maxStreamReceiveWindow", "Invalid number"},
                                      {"tx", "Invalid number"},
                                      {"rx", "Invalid number"}}));
    // The window keeps the 8388608 bytes that the new-node message started with, and the limit
    // stays 0.
    EXPECT_EQ(message.quic().initialstreamreceivewindowbytes(), 8388608u);
    EXPECT_EQ(message.bandwidth().maxtx(), 0u);
}

TEST(Hysteria2Form, ObfuscationAndLimitsAreWrittenOnlyOnceTyped) {
    x::proxy::Hysteria2ClientConfig message;
    // This message does not start from the new-node values, so both times are set to numbers
    // inside their ranges for validate to accept.
    message.mutable_quic()->set_maxidletimeout(30);
    message.mutable_quic()->set_keepaliveperiod(10);
    Hysteria2Form form(message);
    ASSERT_TRUE(form.validate(english()).isEmpty());
    // Checking untouched fields must not create these parts, since their mere presence would
    // change the stored node.
    EXPECT_FALSE(message.has_obfs());
    EXPECT_FALSE(message.has_bandwidth());

    form.setSalamanderPassword(QStringLiteral("secret"));
    form.setTx(QStringLiteral("100"));
    // The same form is validated a second time; the parts appear now because text was typed since
    // the first.
    ASSERT_TRUE(form.validate(english()).isEmpty());
    EXPECT_EQ(message.obfs().salamander().password(), "secret");
    EXPECT_EQ(message.bandwidth().maxtx(), 100u);
}

// Opening merges the stored protocol over the new-node values; fast open is the exception.
TEST(OutboundForm, OpeningFillsZeroValuesButKeepsTheStoredFastOpen) {
    x::OutboundHandlerConfig stored;
    ASSERT_TRUE(parseText(R"(
        protocol { [type.googleapis.com/x.proxy.Hysteria2ClientConfig] {
            auth: "a" fastOpen: false quic { maxIncomingStreams: 9 } } }
    )", stored));
    OutboundForm form(stored);
    EXPECT_FALSE(form.hysteria2().isFastOpen());
    // The stored node sets neither time, so 30 and 10 come from the new-node values, while its own
    // 9 streams must survive to the saved message.
    EXPECT_EQ(form.hysteria2().maxIdleTimeout(), QStringLiteral("30"));
    EXPECT_EQ(form.hysteria2().keepAlivePeriod(), QStringLiteral("10"));
    form.setAddress(QStringLiteral("h.example"));
    form.setPort(QStringLiteral("443"));
    ASSERT_TRUE(form.validate(english()).isEmpty());
    x::proxy::Hysteria2ClientConfig saved;
    core_api::unpackTo(form.buildOutboundConfig().protocol(), saved);
    EXPECT_FALSE(saved.fastopen());
    EXPECT_EQ(saved.quic().maxincomingstreams(), 9u);
    // 20971520 is 20 * 1024 * 1024. The value is filled in on opening and saved although nobody
    // typed it.
    EXPECT_EQ(saved.quic().initialconnectionreceivewindowbytes(), 20971520u);

    // The text parser clears its target first, so nothing of the Hysteria2 node is left when
    // stored is used again.
    ASSERT_TRUE(parseText(R"(protocol { [type.googleapis.com/x.proxy.VmessClientConfig] { id: "u" } })", stored));
    EXPECT_EQ(OutboundForm(stored).vmess().security(), x::proxy::SecurityType_AUTO);
    ASSERT_TRUE(parseText(R"(protocol { [type.googleapis.com/x.proxy.VlessClientConfig] { id: "u" } })", stored));
    OutboundForm vless(stored);
    vless.setAddress(QStringLiteral("v.example"));
    vless.setPort(QStringLiteral("443"));
    // The stored "u" does not stop the form from opening, but it would fail validate, so a real
    // UUID replaces it.
    vless.vless().setUuid(QString::fromLatin1(kUuid));
    ASSERT_TRUE(vless.validate(english()).isEmpty());
    x::proxy::VlessClientConfig savedVless;
    core_api::unpackTo(vless.buildOutboundConfig().protocol(), savedVless);
    // The stored node has no encryption, so "none" was filled in on opening.
    EXPECT_EQ(savedVless.encryption(), "none");
}

TEST(VlessForm, AStoredFlowItDoesNotKnowStaysAsAnExtraEntry) {
    x::proxy::VlessClientConfig message;
    message.set_flow("xtls-rprx-direct");
    VlessForm form(message);
    // The three built-in choices come first, the empty one among them, and the unknown stored flow
    // is added at the end.
    EXPECT_EQ(form.flowChoices(), (QStringList{"xtls-rprx-vision", "xtls-rprx-vision-udp443", "", "xtls-rprx-direct"}));
    EXPECT_EQ(form.flow(), QStringLiteral("xtls-rprx-direct"));
    // A flow outside the choices is refused with false. An accepted one reaches the message at
    // once, without a validate.
    EXPECT_FALSE(form.selectFlow(QStringLiteral("made-up")));
    EXPECT_TRUE(form.selectFlow(QString()));
    EXPECT_EQ(message.flow(), "");
    // The extra entry outlives the change to an empty flow, so the stored value can be chosen
    // again.
    EXPECT_TRUE(form.selectFlow(QStringLiteral("xtls-rprx-direct")));
    EXPECT_EQ(message.flow(), "xtls-rprx-direct");

    x::proxy::VlessClientConfig known;
    known.set_flow("xtls-rprx-vision");
    // A stored flow that is already a choice adds no second entry, so the count stays at 3.
    EXPECT_EQ(VlessForm(known).flowChoices().size(), 3);
}

} // namespace
} // namespace nodes::testing
