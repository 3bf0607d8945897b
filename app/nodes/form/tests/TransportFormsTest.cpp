/*
 * Checks how the transport forms turn typed text into protobuf messages. A form is opened on a
 * stored message, or on null for a new node, then edited, validated and read back through build()
 * or buildTransportConfig(). ProtocolForm holds the form of the chosen transport and security, and
 * the split HTTP form can hold download settings with an xhttp and a security form of their own,
 * so error keys grow with depth, as in "xhttp.xPaddingBytes.from". A part has to be selected
 * before its form is fetched, since the pointer to a hidden part is null.
 */
#include "DownloadSettingsForm.h"
#include "FormFixtures.h"
#include "HeadersTransportForm.h"
#include "KcpTransportForm.h"
#include "ProtocolForm.h"
#include "RangeField.h"
#include "SplitHttpTransportForm.h"
#include "WebsocketTransportForm.h"

#include "x/handler.pb.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace nodes::testing {
namespace {

using T = x::TransportConfig;
using Range = RangeField::Range;

// The base follows the prefix, so "0x10" is 16. The largest value taken is 4294967295; one more, a
// minus sign or letters give the same message.
TEST(KcpTransportForm, NumbersFitTheir32BitFieldsAndEmptyOnesSaveAsZero) {
    const std::pair<QString, std::optional<std::uint32_t>> cases[] = {
        {"1350", 1350}, {"0x10", 16}, {"", 0}, {"abc", std::nullopt}, {"-1", std::nullopt},
        {"4294967296", std::nullopt}, {"4294967295", 4294967295u}};
    for (const auto& [text, written] : cases) {
        SCOPED_TRACE(text.toStdString());
        x::transport::protocols::kcp::KcpConfig stored;
        // No case writes 1200, so a passing result cannot come from the stored number being left
        // in place.
        stored.set_mtu(1200);
        KcpTransportForm form(stored);
        EXPECT_EQ(form.text(KcpTransportForm::Field::mtu), QStringLiteral("1200"));
        form.setText(KcpTransportForm::Field::mtu, text);
        EXPECT_EQ(messagesOf(form.validate(english())).value(QStringLiteral("mtu")),
                  written ? QString() : QStringLiteral("Not an integer"));
        // The built message is looked at only for accepted text; what a refused number builds is
        // not tested here.
        if (written) {
            EXPECT_EQ(form.build().mtu(), *written);
        }
    }
    // The reverse of saving empty text as zero: a zero in the message is shown as an empty field.
    EXPECT_EQ(KcpTransportForm(x::transport::protocols::kcp::KcpConfig()).text(KcpTransportForm::Field::tti), QString());
}

TEST(WebsocketTransportForm, HeadersAreListedAddedAndATypedKeyIsSaved) {
    x::transport::protocols::websocket::WebsocketConfig stored;
    auto* header = stored.add_header();
    header->set_key("Host");
    header->set_value("a.example");
    WebsocketTransportForm form(stored);
    // Both entry fields are still empty, so this call adds nothing.
    form.addHeader();
    EXPECT_EQ(form.headers(), (QList<WebsocketHeader>{{"Host", "a.example"}}));
    // A value without a key is enough to add a header, and it is saved with an empty key.
    form.setValueEntry(QStringLiteral("only a value"));
    form.addHeader();
    form.setHeaderValue(0, QStringLiteral("b.example"));
    // This pair is never added with addHeader(), yet it is the third header in the built message,
    // so a user who saves without pressing add loses nothing.
    form.setKeyEntry(QStringLiteral("X-Typed"));
    form.setValueEntry(QStringLiteral("1"));
    form.setMaxEarlyData(QStringLiteral("2048"));
    ASSERT_TRUE(form.validate(english()).isEmpty());
    const auto built = form.build();
    ASSERT_EQ(built.header_size(), 3);
    EXPECT_EQ(built.header(0).value(), "b.example");
    EXPECT_EQ(built.header(1).key(), "");
    EXPECT_EQ(built.header(1).value(), "only a value");
    EXPECT_EQ(built.header(2).key(), "X-Typed");
    EXPECT_EQ(built.maxearlydata(), 2048);

    // The limit is that of a signed 32-bit number: 2147483648 is one above the largest.
    for (const QString& text : {QStringLiteral("x"), QStringLiteral("2147483648")}) {
        form.setMaxEarlyData(text);
        EXPECT_EQ(messagesOf(form.validate(english())), (QMap<QString, QString>{{"maxEarlyData", "Not an integer"}}));
    }
}

TEST(HeadersTransportForm, NamesStayUniqueThroughAddRenameAndCommit) {
    HeadersTransportForm form({{"Host", "a"}, {"X-A", "1"}});
    form.setKeyEntry(QStringLiteral("Host"));
    form.setValueEntry(QStringLiteral("b"));
    // Adding an existing name replaces its value, so "Host" goes from "a" to "b" and the map keeps
    // two entries.
    form.add();
    EXPECT_EQ(form.headers(), (QMap<QString, QString>{{"Host", "b"}, {"X-A", "1"}}));
    EXPECT_EQ(form.keyEntry(), QString());

    // A rename typed letter by letter leaves no entry under the intermediate names.
    form.rename(QStringLiteral("X-A"), QStringLiteral("X-B"));
    form.rename(QStringLiteral("X-B"), QStringLiteral("X-Bc"));
    EXPECT_EQ(form.headers(), (QMap<QString, QString>{{"Host", "b"}, {"X-Bc", "1"}}));

    // The key entry was cleared by the earlier add, so this call and the commit below have no name
    // to store under and the count stays at two.
    form.add();
    form.setValueEntry(QStringLiteral("no key"));
    form.commitPendingEntry();
    EXPECT_EQ(form.headers().size(), 2);
    form.setKeyEntry(QStringLiteral("X-Typed"));
    // The commit without a key left the typed value in its field, so supplying the key now stores
    // "no key" under "X-Typed".
    form.commitPendingEntry();
    EXPECT_EQ(form.headers().value(QStringLiteral("X-Typed")), QStringLiteral("no key"));
    form.remove(QStringLiteral("Host"));
    EXPECT_FALSE(form.headers().contains(QStringLiteral("Host")));
}

// One row for RangeField: what it is opened on, what is typed on each side, and the messages and
// range expected afterwards. An empty `stored` is passed as a null pointer.
struct RangeCase {
    const char* name;
    std::optional<Range> stored;
    // A bound the number has to exceed, not just reach: with 1988, the text "1988" is refused and
    // "1989" passes. Zero is exempt and passes below the bound.
    std::optional<qint32> minimum;
    QString from;
    QString to;
    QMap<QString, QString> messages;
    std::optional<std::pair<qint32, qint32>> written;   // none: the range stays unset

    friend void PrintTo(const RangeCase& value, std::ostream* out) { *out << value.name; }
};

Range rangeOf(qint32 from, qint32 to) {
    Range range;
    range.set_from(from);
    range.set_to(to);
    return range;
}

class RangeFieldChecks : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeFieldChecks, CheckEachSideAndWriteWhatPasses) {
    const RangeCase& c = GetParam();
    RangeField field(c.stored ? &*c.stored : nullptr, c.minimum);
    field.setFromText(c.from);
    field.setToText(c.to);
    EXPECT_EQ(messagesOf(field.validate(english())), c.messages);
    // isSet() tells a range that was never set from one holding 0 to 0, which the numbers alone
    // could not show.
    EXPECT_EQ(field.isSet(), c.written.has_value());
    if (c.written) {
        EXPECT_EQ(field.range().from(), c.written->first);
        EXPECT_EQ(field.range().to(), c.written->second);
    }
}

// Emptying both sides of a stored range writes 0 to 0 and does not unset it, while empty sides on
// an unset range leave it unset. Sides that fail singly do not block each other: "x" and "9" on a
// stored 1 to 2 give 1 to 9. A pair in the wrong order is reported on both sides, and with nothing
// stored the range stays unset.
INSTANTIATE_TEST_SUITE_P(
    All, RangeFieldChecks,
    ::testing::Values(
        RangeCase{"from_above_to", std::nullopt, std::nullopt, "5", "3",
                  {{"from", "Must be less than 3"}, {"to", "Must be greater than 5"}}, std::nullopt},
        RangeCase{"zeros", std::nullopt, std::nullopt, "0", "0", {}, std::pair(0, 0)},
        RangeCase{"equal", std::nullopt, std::nullopt, "7", "7", {}, std::pair(7, 7)},
        RangeCase{"unset_stays_unset", std::nullopt, 1988, "", "", {}, std::nullopt},
        RangeCase{"emptied_stored_range", rangeOf(10, 20), std::nullopt, "", "", {}, std::pair(0, 0)},
        RangeCase{"negative", std::nullopt, std::nullopt, "-1", "-2",
                  {{"from", "Must be greater than 0"}, {"to", "Must be greater than 0"}}, std::nullopt},
        RangeCase{"not_numbers", std::nullopt, std::nullopt, "a", "2147483648",
                  {{"from", "Not an integer"}, {"to", "Not an integer"}}, std::nullopt},
        RangeCase{"at_the_minimum", std::nullopt, 1988, "1988", "", {{"from", "Must be bigger than 1988"}},
                  std::nullopt},
        RangeCase{"above_the_minimum", std::nullopt, 1988, "1989", "5000", {}, std::pair(1989, 5000)},
        RangeCase{"zero_below_the_minimum", std::nullopt, 1988, "0", "1000000", {}, std::pair(0, 1000000)},
        RangeCase{"one_side_refused", rangeOf(1, 2), std::nullopt, "x", "9", {{"from", "Not an integer"}},
                  std::pair(1, 9)}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the KCP numbers, a stored zero is shown as "0" here, because an unset range is told apart
// by the null pointer.
TEST(RangeField, AStoredRangeShowsItsNumbersAndAnUnsetOneShowsEmptyFields) {
    const Range stored = rangeOf(0, 100);
    EXPECT_EQ(RangeField(&stored).fromText(), QStringLiteral("0"));
    EXPECT_EQ(RangeField(&stored).toText(), QStringLiteral("100"));
    EXPECT_EQ(RangeField(nullptr).fromText(), QString());
    EXPECT_EQ(RangeField(nullptr).toText(), QString());
}

TEST(SplitHttpTransportForm, ANewNodeInModeAutoSavesWithoutTyping) {
    ProtocolForm stream(nullptr);
    // The split HTTP form is fetched only after this selection, since the next line dereferences
    // the pointer it returns.
    ASSERT_TRUE(stream.selectTransport(T::kSplithttp));
    SplitHttpTransportForm& xhttp = *stream.splitHttp();
    EXPECT_EQ(xhttp.mode(), QStringLiteral("auto"));
    EXPECT_EQ(xhttp.scMaxEachPostBytes().fromText(), QString());
    // The mode "auto" shows download settings, so their form exists, but while it is blank it asks
    // for no port and adds nothing to the built message.
    ASSERT_NE(xhttp.downloadSettings(), nullptr);
    EXPECT_TRUE(stream.validate(english()).isEmpty());
    // Without a reference, auto copies the inner message out of the temporary config, which is
    // gone at the end of this statement.
    const auto built = stream.buildTransportConfig().splithttp();
    EXPECT_EQ(built.mode(), "auto");
    EXPECT_FALSE(built.has_scmaxeachpostbytes());
    EXPECT_FALSE(built.has_downloadsettings());
    EXPECT_FALSE(built.has_xmux());
}

// The flags say which parts the mode shows. The test also uses them to predict whether a bad value
// is reported and whether download settings are saved.
struct ModeCase {
    const char* mode;
    bool postRanges;
    bool noGrpcHeader;
    bool downloadSettings;

    friend void PrintTo(const ModeCase& value, std::ostream* out) { *out << value.mode; }
};

class SplitHttpModes : public ::testing::TestWithParam<ModeCase> {};

// Hidden parts are not checked, yet what they hold is saved; download settings only while shown.
TEST_P(SplitHttpModes, ShowWhatTheModeUses) {
    // The stored message fills the parts that one mode or another hides, so a part lost by
    // switching would show up in the built message.
    SplitHttpTransportForm::Config stored;
    ASSERT_TRUE(parseText(R"(
        mode: "auto" scMaxEachPostBytes { from: 100 to: 200 } noGRPCHeader: true
        downloadSettings { address: "d.example" port: 443 }
    )", stored));
    SplitHttpTransportForm form(&stored, false);
    ASSERT_TRUE(form.selectMode(QString::fromLatin1(GetParam().mode)));
    EXPECT_EQ(form.showsPostRanges(), GetParam().postRanges);
    EXPECT_EQ(form.showsNoGrpcHeader(), GetParam().noGrpcHeader);
    EXPECT_EQ(form.showsDownloadSettings(), GetParam().downloadSettings);
    EXPECT_EQ(form.downloadSettings() != nullptr, GetParam().downloadSettings);

    // The order 5 to 200 is fine, so it takes a lower bound on this field to refuse the number.
    form.scMaxEachPostBytes().setFromText(QStringLiteral("5"));   // refused wherever it is checked
    const auto messages = messagesOf(form.validate(english()));
    EXPECT_EQ(messages.contains(QStringLiteral("scMaxEachPostBytes.from")), GetParam().postRanges);
    const auto built = form.build();
    EXPECT_EQ(built.mode(), GetParam().mode);
    // Two routes lead to 100: where the range is shown the 5 is refused, and where it is hidden
    // the typed text is not written at all.
    EXPECT_EQ(built.scmaxeachpostbytes().from(), 100);
    EXPECT_TRUE(built.nogrpcheader());
    EXPECT_EQ(built.has_downloadsettings(), GetParam().downloadSettings);
}

INSTANTIATE_TEST_SUITE_P(All, SplitHttpModes,
                         ::testing::Values(ModeCase{"auto", true, true, true}, ModeCase{"packet-up", true, false, false},
                                           ModeCase{"stream-one", false, true, false},
                                           ModeCase{"stream-up", false, true, true}),
                         [](const auto& info) {
                             std::string name = info.param.mode;
                             // GoogleTest accepts only letters, digits and underscores in the
                             // names of parameterized tests, so "packet-up" becomes "packet_up".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The unknown mode is added after the four known ones, so the stored node can be shown and saved
// as it is. That makes only this one name selectable: "stream-y" is still refused and leaves the
// mode unchanged.
TEST(SplitHttpTransportForm, AStoredModeItDoesNotKnowIsKeptAndShowsEverything) {
    SplitHttpTransportForm::Config stored;
    stored.set_mode("stream-x");
    SplitHttpTransportForm form(&stored, false);
    EXPECT_EQ(form.modeChoices(), (QStringList{"auto", "packet-up", "stream-one", "stream-up", "stream-x"}));
    EXPECT_TRUE(form.showsPostRanges() && form.showsNoGrpcHeader() && form.showsDownloadSettings());
    EXPECT_FALSE(form.selectMode(QStringLiteral("stream-y")));
    EXPECT_EQ(form.build().mode(), "stream-x");
}

TEST(SplitHttpTransportForm, DownloadSettingsComeBackFromTheStoredOnesAfterAHidingMode) {
    SplitHttpTransportForm::Config stored;
    stored.mutable_downloadsettings()->set_address("d.example");
    stored.mutable_downloadsettings()->set_port(8443);
    SplitHttpTransportForm form(&stored, false);
    // This edit is lost on purpose. The mode "packet-up" drops the download form, and "stream-up"
    // makes one from the stored message again, so a pointer to the form must not be kept across
    // selectMode().
    form.downloadSettings()->setAddress(QStringLiteral("typed.example"));
    ASSERT_TRUE(form.selectMode(QStringLiteral("packet-up")));
    EXPECT_FALSE(form.build().has_downloadsettings());
    ASSERT_TRUE(form.selectMode(QStringLiteral("stream-up")));
    EXPECT_EQ(form.downloadSettings()->address(), QStringLiteral("d.example"));
    EXPECT_EQ(form.build().downloadsettings().port(), 8443u);
}

// Text in either field counts as use, even a lone "0" as port. Valid ports run from 1 to 65535,
// and a missing, out-of-range or non-numeric one gives the same message.
TEST(DownloadSettingsForm, APortIsRequiredOnceTheSectionIsUsed) {
    const std::tuple<QString, QString, QString> cases[] = {
        {"", "", ""},
        {"d.example", "443", ""},
        {"d.example", "", "Port is required"},
        {"", "0", "Port is required"},
        {"d.example", "65536", "Port is required"},
        {"d.example", "-1", "Port is required"},
        {"d.example", "x", "Port is required"},
    };
    for (const auto& [address, port, message] : cases) {
        SCOPED_TRACE((address + QLatin1Char('|') + port).toStdString());
        SplitHttpTransportForm form(nullptr, false);
        form.downloadSettings()->setAddress(address);
        form.downloadSettings()->setPort(port);
        EXPECT_EQ(messagesOf(form.validate(english())).value(QStringLiteral("download.port")), message);
        // Presence depends on text in the two fields and not on validity: "d.example" with port
        // "x" is refused, yet the section is still built.
        EXPECT_EQ(form.build().has_downloadsettings(), !address.isEmpty() || !port.isEmpty());
    }
}

TEST(DownloadSettingsForm, ChecksItsOwnPartsAndBuildsTheChosenSecurity) {
    DownloadSettingsForm form(nullptr);
    form.setAddress(QStringLiteral("d.example"));
    form.setPort(QStringLiteral("443"));
    // The reality form used below exists only once this security is chosen.
    form.selectSecurity(StreamSecurity::reality);
    form.xhttp().xPaddingBytes().setFromText(QStringLiteral("-1"));
    // Comparing the whole map shows that both nested forms are checked in one pass, with neither
    // error hiding the other, and that address and port raise none.
    EXPECT_EQ(messagesOf(form.validate(english())),
              (QMap<QString, QString>{{"xhttp.xPaddingBytes.from", "Must be greater than 0"},
                                      {"reality.publicKey", "Empty"}}));
    form.reality()->setPublicKey(QStringLiteral("pk"));
    // Emptying the side takes back the refused "-1", so the range passes again.
    form.xhttp().xPaddingBytes().setFromText(QString());
    ASSERT_TRUE(form.validate(english()).isEmpty());
    const auto built = form.build();
    EXPECT_EQ(built.reality().pbk(), "pk");
    EXPECT_EQ(built.port(), 443u);
    EXPECT_EQ(built.xhttpconfig().mode(), "auto");
}

// HTTP and QUIC are offered only when the stored node already uses them. The stored one then comes
// last in the choices, and the other of the two still cannot be selected.
TEST(ProtocolForm, AStoredHttpOrQuicTransportIsKeptReadOnlyUntilAnotherIsChosen) {
    for (const auto storedCase : {T::kHttp, T::kQuic}) {
        SCOPED_TRACE(transportLabel(storedCase).toStdString());
        x::TransportConfig stored;
        if (storedCase == T::kHttp) stored.mutable_http()->set_path("/h");
        else stored.mutable_quic()->set_key("k");
        ProtocolForm form(&stored);
        EXPECT_EQ(form.transport(), storedCase);
        EXPECT_TRUE(form.isTransportReadOnly());
        EXPECT_EQ(form.transportChoices().last(), storedCase);
        EXPECT_FALSE(form.selectTransport(storedCase == T::kHttp ? T::kQuic : T::kHttp));
        EXPECT_TRUE(form.validate(english()).isEmpty());
        // Comparing the serialized bytes covers the whole message, including parts for which the
        // form has no field.
        EXPECT_EQ(form.buildTransportConfig().SerializeAsString(), stored.SerializeAsString());

        ASSERT_TRUE(form.selectTransport(T::kWebsocket));
        EXPECT_EQ(form.buildTransportConfig().protocol_case(), T::kWebsocket);
        // Choosing no transport is a valid selection and leaves the protocol oneof empty in the
        // built message.
        ASSERT_TRUE(form.selectTransport(T::PROTOCOL_NOT_SET));
        EXPECT_EQ(form.buildTransportConfig().protocol_case(), T::PROTOCOL_NOT_SET);
    }
    // Without a stored transport there are seven choices and HTTP is refused, which shows that the
    // read-only entry above came from the stored node.
    EXPECT_EQ(ProtocolForm(nullptr).transportChoices().size(), 7);
    EXPECT_FALSE(ProtocolForm(nullptr).selectTransport(T::kHttp));
}

// A protobuf oneof holds one security message at a time, so the form has to keep the TLS and
// REALITY ones apart from the built config and copy in only the selected one.
TEST(ProtocolForm, KeepsTheSocketAndEachSecurityMessageAcrossSwitches) {
    x::TransportConfig stored;
    ASSERT_TRUE(parseText(R"(
        socket { mark: 7 }
        tcp { acceptProxyProtocol: true }
        tls { serverName: "s.example" disableSystemRoot: true }
    )", stored));
    ProtocolForm form(&stored);
    EXPECT_EQ(form.transport(), T::kTcp);
    EXPECT_EQ(form.security(), StreamSecurity::tls);
    form.selectSecurity(StreamSecurity::reality);
    form.reality()->setPublicKey(QStringLiteral("pk"));
    // Validating here, while REALITY is selected, puts the typed key into its message; further
    // down it is built again after two switches with no new validation.
    ASSERT_TRUE(form.validate(english()).isEmpty());
    form.selectSecurity(StreamSecurity::tls);
    EXPECT_EQ(form.tls()->serverName(), QStringLiteral("s.example"));
    x::TransportConfig built = form.buildTransportConfig();
    EXPECT_EQ(built.socket().mark(), 7u);
    // The test sets this flag only in the stored text, so finding it here shows that the TLS
    // message was carried through whole and not rebuilt from visible fields.
    EXPECT_TRUE(built.tls().disablesystemroot());
    form.selectSecurity(StreamSecurity::reality);
    EXPECT_EQ(form.buildTransportConfig().reality().pbk(), "pk");
    // Both security messages are still filled at this point, and the selection alone keeps them
    // out of the result.
    form.selectSecurity(StreamSecurity::notSet);
    EXPECT_EQ(form.buildTransportConfig().security_case(), T::SECURITY_NOT_SET);
}

} // namespace
} // namespace nodes::testing
