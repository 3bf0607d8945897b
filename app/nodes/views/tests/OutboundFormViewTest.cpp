/*
 * Drives the editing form of one outbound node through its widgets and checks what it shows and
 * the message it builds. Each test opens a form with a view on it, finds fields by dotted keys
 * that are the widgets' object names, types or chooses, and reads the result from the widgets or
 * the form. A choice of protocol, transport, security or mode changes which fields exist, so it
 * has to come before the fields it brings, and a widget must be looked up again after it. Where a
 * save is meant, validate() runs before buildOutboundConfig().
 */
#include "OutboundFormView.h"
#include "ViewFixtures.h"

#include "OutboundForm.h"
#include "ProtocolForm.h"
#include "SplitHttpTransportForm.h"
#include "TlsSecurityForm.h"

#include "AnyPacking.h"

#include "x/handler.pb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <tuple>

namespace nodes::testing {
namespace {

class OutboundFormViewTest : public ::testing::Test {
protected:
    // A null stored opens a new node, otherwise the form is filled from the message. It can be
    // called again within a test, which replaces both form and view.
    void open(const x::OutboundHandlerConfig* stored = nullptr,
              settings::Language language = settings::Language::en) {
        // The old view refers to the old form, so it has to go before that form is replaced.
        view.reset();
        form = stored != nullptr ? std::make_unique<OutboundForm>(*stored) : std::make_unique<OutboundForm>();
        view = std::make_unique<OutboundFormView>(*form, settings::AppLocalizations(language));
    }

    // Tries the kinds of field in turn and gives the text a user would read, for a dropdown its
    // label and not the stored value. An unknown key fails the test and gives an empty text.
    QString shown(const QString& key) const {
        if (auto* line = control<QLineEdit>(*view, key)) return line->text();
        if (auto* box = control<QPlainTextEdit>(*view, key)) return box->toPlainText();
        if (auto* box = control<QComboBox>(*view, key)) return box->currentText();
        ADD_FAILURE() << "no field " << key.toStdString();
        return {};
    }

    // Asks whether the widget exists and not whether it is visible. That suffices because the view
    // removes the fields of parts not chosen; one that was merely hidden would count as shown.
    bool isShown(const QString& key) const { return view->findChild<QWidget*>(key) != nullptr; }

    // Members are destroyed in reverse order, so the view, declared after the form, goes before
    // the form it refers to.
    std::unique_ptr<OutboundForm> form;
    std::unique_ptr<OutboundFormView> view;
};

TEST_F(OutboundFormViewTest, ASaveShowsEachMessageUnderItsFieldAndTypedTextsReachTheNode) {
    open();
    EXPECT_FALSE(view->validate());
    EXPECT_EQ(messageUnder(*view, QStringLiteral("address")), QStringLiteral("Server address cannot be empty"));
    EXPECT_EQ(messageUnder(*view, QStringLiteral("port")), QStringLiteral("Port cannot be empty"));
    EXPECT_EQ(messageUnder(*view, QStringLiteral("vmess.uuid")), QStringLiteral("UUID cannot be empty"));
    // A name may be left empty, so it gets no message.
    EXPECT_EQ(messageUnder(*view, QStringLiteral("name")), QString());

    typeInto(*view, QStringLiteral("name"), QStringLiteral("home"));
    typeInto(*view, QStringLiteral("address"), QStringLiteral("example.com"));
    // The text becomes two ranges, 1000 to 2000 and 3000 alone.
    typeInto(*view, QStringLiteral("port"), QStringLiteral("1000-2000,3000"));
    typeInto(*view, QStringLiteral("vmess.uuid"), QString::fromLatin1(kUuid));
    EXPECT_TRUE(view->validate()) << shownMessages(*view).toStdString();
    // A second validate() also has to take away the messages left by the first.
    EXPECT_EQ(shownMessages(*view), QString());
    const auto node = form->buildOutboundConfig();
    EXPECT_EQ(node.tag(), "home");
    EXPECT_EQ(node.address(), "example.com");
    ASSERT_EQ(node.ports_size(), 2);
    EXPECT_EQ(node.ports(0).to(), 2000u);
    x::proxy::VmessClientConfig vmess;
    // The protocol is packed in an Any and must be unpacked as its own type; a new node begins as
    // VMess.
    core_api::unpackTo(node.protocol(), vmess);
    EXPECT_EQ(vmess.id(), kUuid);
}

// Messages of nested parts go under their own fields: the stream's security, the XHTTP ranges and
// the download settings inside it.
TEST_F(OutboundFormViewTest, MessagesOfNestedPartsReachTheirFields) {
    open();
    // The XHTTP fields exist only once this transport is chosen, so the choice precedes the
    // typing.
    chooseEntry(*view, QStringLiteral("stream.transport"), QStringLiteral("SplitHTTP"));
    chooseEntry(*view, QStringLiteral("stream.security"), QStringLiteral("TLS"));
    typeInto(*view, QStringLiteral("stream.tls.sha256"), QStringLiteral("abc"));
    // From 5 to 3 is a range upside down. Both ends get a message naming the other's value: less
    // than 3 under the first, greater than 5 under the second.
    typeInto(*view, QStringLiteral("stream.splithttp.xPaddingBytes.from"), QStringLiteral("5"));
    typeInto(*view, QStringLiteral("stream.splithttp.xPaddingBytes.to"), QStringLiteral("3"));
    // An address for the download without a port puts the message under the port field, the one
    // left empty.
    typeInto(*view, QStringLiteral("stream.splithttp.download.address"), QStringLiteral("down.example.com"));
    EXPECT_FALSE(view->validate());
    EXPECT_EQ(messageUnder(*view, QStringLiteral("stream.tls.sha256")), QStringLiteral("Invalid"));
    EXPECT_EQ(messageUnder(*view, QStringLiteral("stream.splithttp.xPaddingBytes.from")), QStringLiteral("Must be less than 3"));
    EXPECT_EQ(messageUnder(*view, QStringLiteral("stream.splithttp.xPaddingBytes.to")),
              QStringLiteral("Must be greater than 5"));
    EXPECT_EQ(messageUnder(*view, QStringLiteral("stream.splithttp.download.port")), QStringLiteral("Port is required"));
}

// A new node shows what a save stores: an empty Port with a hint that reads as one, and the
// empty entries (no transport, no security, no flow) as "None" rather than a blank line.
TEST_F(OutboundFormViewTest, ANewNodeShowsWhatASaveWouldStoreInEitherLanguage) {
    const struct {
        settings::Language language;
        const char* hint;
        QString none;
    } cases[] = {{settings::Language::en, "e.g. 443", QStringLiteral("None")},
                 {settings::Language::zh, "例如 443", QStringLiteral("无")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        open(nullptr, c.language);
        const auto* port = control<QLineEdit>(*view, QStringLiteral("port"));
        EXPECT_EQ(port->text(), QString());
        EXPECT_EQ(port->placeholderText(), QString::fromUtf8(c.hint));
        EXPECT_EQ(shown(QStringLiteral("stream.transport")), c.none);
        EXPECT_EQ(shown(QStringLiteral("stream.security")), c.none);
        const auto built = form->buildOutboundConfig();
        // An empty choice leaves the oneof unset and does not write an empty transport or security
        // message.
        EXPECT_EQ(built.transport().protocol_case(), x::TransportConfig::PROTOCOL_NOT_SET);
        EXPECT_EQ(built.transport().security_case(), x::TransportConfig::SECURITY_NOT_SET);

        // Choosing TLS and then going back checks that None removes both the fields and the
        // message TLS had brought.
        chooseEntry(*view, QStringLiteral("stream.security"), QStringLiteral("TLS"));
        chooseEntry(*view, QStringLiteral("stream.security"), c.none);
        EXPECT_FALSE(isShown(QStringLiteral("stream.tls.serverName"))) << "None is the empty entry";
        EXPECT_FALSE(form->buildOutboundConfig().transport().has_tls());
        chooseEntry(*view, QStringLiteral("stream.transport"), QStringLiteral("SplitHTTP"));
        EXPECT_EQ(shown(QStringLiteral("stream.splithttp.download.security")), c.none);

        // The flow belongs to VLESS, so its field is there only after this choice.
        chooseEntry(*view, QStringLiteral("protocol"), QStringLiteral("VLESS"));
        EXPECT_EQ(shown(QStringLiteral("vless.flow")), c.none);
        chooseEntry(*view, QStringLiteral("vless.flow"), QStringLiteral("xtls-rprx-vision"));
        // None is only a label here: what reaches the form must be an empty flow and not the word.
        chooseEntry(*view, QStringLiteral("vless.flow"), c.none);
        EXPECT_EQ(form->vless().flow(), QString()) << "None writes the empty flow";
    }
}

TEST_F(OutboundFormViewTest, ChoosingAProtocolShowsItsPartAndKeepsWhatWasTypedForEach) {
    open();
    EXPECT_EQ(shown(QStringLiteral("vmess.security")), QStringLiteral("Auto")) << "a label, not the value's name";
    // For VMess, None is a real value of the security type, unlike the None of the stream lists,
    // which stands for nothing set.
    chooseEntry(*view, QStringLiteral("vmess.security"), QStringLiteral("None"));
    EXPECT_EQ(form->vmess().security(), x::proxy::SecurityType_NONE) << "a dropdown writes at once";
    typeInto(*view, QStringLiteral("vmess.uuid"), QString::fromLatin1(kUuid));

    chooseEntry(*view, QStringLiteral("protocol"), QStringLiteral("Trojan"));
    // The widget that held the UUID is gone, so the text shown again at the end can only have been
    // kept by the form.
    EXPECT_FALSE(isShown(QStringLiteral("vmess.uuid")));
    EXPECT_TRUE(isShown(QStringLiteral("trojan.password")));
    EXPECT_TRUE(isShown(QStringLiteral("stream.transport")));
    chooseEntry(*view, QStringLiteral("protocol"), QStringLiteral("Hysteria2"));
    EXPECT_FALSE(isShown(QStringLiteral("stream.transport"))) << "Hysteria2 has no stream section";
    EXPECT_EQ(shown(QStringLiteral("hysteria2.maxIdleTimeout")), QStringLiteral("30"));
    EXPECT_TRUE(isShown(QStringLiteral("hysteria2.tls.serverName")));
    // Hysteria2 has TLS fields of its own, with the server name but without the next protocol.
    EXPECT_FALSE(isShown(QStringLiteral("hysteria2.tls.nextProtocol")));
    chooseEntry(*view, QStringLiteral("protocol"), QStringLiteral("VMess"));
    EXPECT_EQ(shown(QStringLiteral("vmess.uuid")), QString::fromLatin1(kUuid));
    EXPECT_EQ(shown(QStringLiteral("vmess.security")), QStringLiteral("None"));
}

// A stored node whose protocol is switched away and back in one editing stores what it had.
TEST_F(OutboundFormViewTest, AStoredNodeSwitchedToAnotherProtocolAndBackKeepsItsFields) {
    x::OutboundHandlerConfig hysteria2;
    hysteria2.set_tag("h2");
    hysteria2.set_address("h2.example.com");
    // A single port is stored as a range whose two ends are equal.
    hysteria2.add_ports()->set_from(8443);
    hysteria2.mutable_ports(0)->set_to(8443);
    x::proxy::Hysteria2ClientConfig h2;
    h2.set_auth("secret");
    h2.mutable_tlsconfig()->set_servername("sni.example.com");
    h2.mutable_bandwidth()->set_maxtx(1000);
    *hysteria2.mutable_protocol() = core_api::pack(h2);
    x::OutboundHandlerConfig vmess;
    vmess.set_tag("v");
    vmess.set_address("ws.example.com");
    vmess.add_ports()->set_from(443);
    vmess.mutable_ports(0)->set_to(443);
    x::proxy::VmessClientConfig v;
    v.set_id(kUuid);
    *vmess.mutable_protocol() = core_api::pack(v);
    vmess.mutable_transport()->mutable_websocket()->set_path("/ray");
    vmess.mutable_transport()->mutable_tls()->set_servername("cdn.example.com");
    // Each node goes to the other protocol and back. For the VMess one that is Hysteria2, which
    // has no stream section, so its WebSocket path and TLS name must last while no field shows
    // them.
    for (const auto& [stored, label, other] : {std::tuple{&hysteria2, "Hysteria2", "Socks"},
                                              std::tuple{&vmess, "VMess", "Hysteria2"}}) {
        SCOPED_TRACE(label);
        open(stored);
        ASSERT_TRUE(view->validate()) << shownMessages(*view).toStdString();
        // The comparison is with the form's own output before the switch and not with the stored
        // message, so only what the switching changes can fail the test.
        const x::OutboundHandlerConfig before = form->buildOutboundConfig();
        chooseEntry(*view, QStringLiteral("protocol"), QString::fromLatin1(other));
        chooseEntry(*view, QStringLiteral("protocol"), QString::fromLatin1(label));
        ASSERT_TRUE(view->validate()) << shownMessages(*view).toStdString();
        EXPECT_TRUE(sameMessage(before, form->buildOutboundConfig()))
            << before.DebugString() << "\nbecame\n" << form->buildOutboundConfig().DebugString();
    }
}

TEST_F(OutboundFormViewTest, TheStreamChoicesAndTheXhttpModeShowTheirFields) {
    open();
    chooseEntry(*view, QStringLiteral("stream.transport"), QStringLiteral("WebSocket"));
    EXPECT_TRUE(isShown(QStringLiteral("stream.websocket.earlyDataHeaderName")));
    chooseEntry(*view, QStringLiteral("stream.security"), QStringLiteral("Reality"));
    EXPECT_TRUE(isShown(QStringLiteral("stream.reality.publicKey")));
    chooseEntry(*view, QStringLiteral("stream.security"), QStringLiteral("TLS"));
    // TLS and Reality share one place, so choosing one takes the other's fields away.
    EXPECT_FALSE(isShown(QStringLiteral("stream.reality.publicKey")));
    // The protocols listed here are a hint in the field and not a text that would be stored.
    EXPECT_EQ(control<QLineEdit>(*view, QStringLiteral("stream.tls.nextProtocol"))->placeholderText(),
              QStringLiteral("http/1.1,h2"));

    chooseEntry(*view, QStringLiteral("stream.transport"), QStringLiteral("SplitHTTP"));
    EXPECT_FALSE(isShown(QStringLiteral("stream.websocket.path")));
    const QString xhttp = QStringLiteral("stream.splithttp.");
    // Each row says which of three fields a mode has. In packet-up, for instance, the post size
    // range is there, but neither the gRPC header switch nor the download settings are.
    const struct {
        const char* mode;
        bool postRanges;
        bool noGrpcHeader;
        bool download;
    } modes[] = {{"auto", true, true, true},
                 {"packet-up", true, false, false},
                 {"stream-one", false, true, false},
                 {"stream-up", false, true, true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.mode);
        chooseEntry(*view, xhttp + QStringLiteral("mode"), QString::fromLatin1(mode.mode));
        EXPECT_EQ(isShown(xhttp + QStringLiteral("scMaxEachPostBytes.from")), mode.postRanges);
        EXPECT_EQ(isShown(xhttp + QStringLiteral("noGRPCHeader")), mode.noGrpcHeader);
        EXPECT_EQ(isShown(xhttp + QStringLiteral("download.port")), mode.download);
    }
    // These fields start folded away and are not created until the toggle is clicked. Its label
    // names what the next click will do: show before it, hide after it.
    EXPECT_FALSE(isShown(xhttp + QStringLiteral("maxConcurrency.from")));
    EXPECT_EQ(control<QToolButton>(*view, xhttp + QStringLiteral("xmuxToggle"))->text(), QStringLiteral("显示"));
    clickOn(*view, xhttp + QStringLiteral("xmuxToggle"));
    EXPECT_TRUE(isShown(xhttp + QStringLiteral("maxConcurrency.from")));
    EXPECT_EQ(shown(xhttp + QStringLiteral("maxConcurrency.from")), QString()) << "an unset range shows empty fields";
    EXPECT_EQ(control<QToolButton>(*view, xhttp + QStringLiteral("xmuxToggle"))->text(), QStringLiteral("隐藏"));
}

TEST_F(OutboundFormViewTest, HeaderRowsAreAddedRenamedAndRemoved) {
    open();
    chooseEntry(*view, QStringLiteral("stream.transport"), QStringLiteral("SplitHTTP"));
    // Under this prefix .key and .value are the line for a new header, while .0.name and .0.value
    // belong to the first header already added.
    const QString headers = QStringLiteral("stream.splithttp.headers");
    typeInto(*view, headers + QStringLiteral(".key"), QStringLiteral("Host"));
    typeInto(*view, headers + QStringLiteral(".value"), QStringLiteral("a.example"));
    clickOn(*view, headers + QStringLiteral("#add"));
    EXPECT_EQ(shown(headers + QStringLiteral(".0.name")), QStringLiteral("Host"));
    // Adding moves the pair into a row and empties the line for the next one.
    EXPECT_EQ(shown(headers + QStringLiteral(".key")), QString());
    typeInto(*view, headers + QStringLiteral(".0.name"), QStringLiteral("X-Host"));
    // Renaming must replace the old key: the map holds X-Host alone, with its value kept and no
    // Host beside it.
    EXPECT_EQ(form->stream()->splitHttp()->headers().headers(),
              (QMap<QString, QString>{{QStringLiteral("X-Host"), QStringLiteral("a.example")}}));
    clickOn(*view, headers + QStringLiteral(".0.remove"));
    EXPECT_FALSE(isShown(headers + QStringLiteral(".0.name")));
    EXPECT_TRUE(form->stream()->splitHttp()->headers().headers().isEmpty());

    chooseEntry(*view, QStringLiteral("stream.transport"), QStringLiteral("WebSocket"));
    const QString list = QStringLiteral("stream.websocket.headers");
    // A value may be added before it has a name; it becomes the first row and is named afterwards.
    typeInto(*view, list + QStringLiteral(".value"), QStringLiteral("only a value"));
    clickOn(*view, list + QStringLiteral("#add"));
    typeInto(*view, list + QStringLiteral(".key"), QStringLiteral("X-Typed"));
    EXPECT_EQ(shown(list + QStringLiteral(".0.value")), QStringLiteral("only a value"));
    typeInto(*view, list + QStringLiteral(".0.name"), QStringLiteral("X-One"));
    // The two headers are the row named X-One and the X-Typed still in the new line, for which add
    // was not clicked.
    EXPECT_EQ(form->stream()->buildTransportConfig().websocket().header_size(), 2) << "a typed Key is saved";
}

// What the form cannot offer is shown for what it is and kept: a binary certificate, an HTTP
// transport, a flow of its own.
TEST_F(OutboundFormViewTest, StoredValuesTheFormDoesNotOfferAreShownAsTheyAre) {
    x::OutboundHandlerConfig stored;
    stored.set_address("example.com");
    stored.add_ports()->set_from(443);
    stored.mutable_ports(0)->set_to(443);
    x::proxy::VlessClientConfig vless;
    vless.set_id(kUuid);
    vless.set_flow("xtls-rprx-future");
    *stored.mutable_protocol() = core_api::pack(vless);
    stored.mutable_transport()->mutable_http()->add_host("h.example");
    // The bytes ff and fe never occur in UTF-8, so this certificate cannot be shown as text. The
    // length is passed so that exactly four bytes are stored.
    stored.mutable_transport()->mutable_tls()->add_rootcas()->set_certificate(std::string("\x30\x82\xff\xfe", 4));
    open(&stored);

    EXPECT_EQ(shown(QStringLiteral("vless.flow")), QStringLiteral("xtls-rprx-future"));
    EXPECT_EQ(shown(QStringLiteral("stream.transport")), QStringLiteral("HTTP"));
    EXPECT_TRUE(isShown(QStringLiteral("stream.transportKept")));
    auto* rootCa = control<QPlainTextEdit>(*view, QStringLiteral("stream.tls.rootCa"));
    ASSERT_NE(rootCa, nullptr);
    // The field holds a note about the certificate and not the certificate itself, so it must not
    // be editable, or the note could be saved in its place.
    EXPECT_TRUE(rootCa->isReadOnly());
    EXPECT_EQ(rootCa->toPlainText(), form->stream()->tls()->rootCaNote(english()));
    ASSERT_TRUE(view->validate());
    // Saving without touching anything gives back the whole transport, the HTTP part and the
    // certificate included.
    EXPECT_TRUE(sameMessage(stored.transport(), form->buildOutboundConfig().transport()));

    clickOn(*view, QStringLiteral("stream.tls.rootCaClear"));
    // Clearing may put a new widget in the field's place, so the pointer from before is not used
    // again.
    rootCa = control<QPlainTextEdit>(*view, QStringLiteral("stream.tls.rootCa"));
    ASSERT_NE(rootCa, nullptr);
    EXPECT_FALSE(rootCa->isReadOnly());
    EXPECT_EQ(rootCa->toPlainText(), QString());
    chooseEntry(*view, QStringLiteral("stream.transport"), QStringLiteral("RAW"));
    EXPECT_FALSE(isShown(QStringLiteral("stream.transportKept")));
    ASSERT_TRUE(view->validate());
    const auto saved = form->buildOutboundConfig();
    // The entry called RAW is stored as the tcp transport, and choosing it gives up the HTTP one
    // kept until then.
    EXPECT_TRUE(saved.transport().has_tcp());
    // After the clearing, an empty field must save no certificate entry, not even an empty one.
    EXPECT_EQ(saved.transport().tls().rootcas_size(), 0);
}

} // namespace
} // namespace nodes::testing
