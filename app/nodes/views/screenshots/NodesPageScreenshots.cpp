// Renders the nodes page offscreen at the widths where its columns change (599, 600, 650, 700,
// 901 and 1200), in both languages, with tests running, the nodes the core uses marked and
// multi-select on, and saves each as <folder>/<width>-<language>.png.

#include "NodesPane.h"
#include "OutboundPage.h"

#include "NodeListPort.h"
#include "NodeRow.h"

#include "AppDatabase.h"
#include "OutboundRepository.h"

#include "EditorPageHost.h"
#include "FakeClock.h"
#include "MakeChild.h"
#include "SnackBarQueue.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowWidthModel.h"

#include "x/handler.pb.h"

#include "SavePicture.h"

#include <google/protobuf/text_format.h>

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The node list of the pictures: one made-up state, and no events.
class PictureNodeList final : public nodes::NodeListPort {
public:
    // m_states is filled from m_state and not from the parameter, which has been moved from by
    // then. This relies on m_state being declared first.
    explicit PictureNodeList(nodes::NodeListState state) : m_state(std::move(state)), m_states(m_state) {}
    // Events are dropped, so nothing the page sends can change the state between two pictures.
    void add(nodes::NodeListEvent) override {}
    const nodes::NodeListState& state() const override { return m_state; }
    const engine::ReplayStream<nodes::NodeListState>& states() const override { return m_states; }

private:
    nodes::NodeListState m_state;
    engine::ReplayStream<nodes::NodeListState> m_states;
};

// The samples name their protocol by type URL inside brackets. The text parser looks such a type
// up among the message types linked into the program, so the protocol's generated code must be
// linked in. A sample that fails is reported on stderr and the run goes on with what was read.
x::OutboundHandlerConfig parseNode(const std::string& text) {
    x::OutboundHandlerConfig node;
    if (!google::protobuf::TextFormat::ParseFromString(text, &node)) std::fprintf(stderr, "a sample does not parse\n");
    return node;
}

// One node in protobuf text format with the test results its row shows. In the samples, ping and
// speed are 0 wherever ok is not positive.
struct Sample {
    std::string node;
    const char* country;
    std::int64_t ok;
    std::int64_t ping;
    double speed;
};

// The order is part of the contract: pictureState picks the chain's hops and the rows under test
// by index. New samples belong at the end, or those indexes have to move with them.
std::vector<Sample> samples() {
    // A complete id field and not just the value, as it is spliced between two raw strings.
    const std::string uuid = R"(id: "b831381d-6324-4d53-ad4f-8cda48b30811")";
    return {
        {R"(tag: "Tokyo 01" address: "ws.example.com" ports { from: 443 to: 443 }
            protocol { [type.googleapis.com/x.proxy.VmessClientConfig] { )" + uuid + R"( } }
            transport { websocket { path: "/ray" } tls { serverName: "cdn.example.com" } })",
         "JP", 1, 86, 48.3},
        {R"(tag: "Reality Hong Kong" address: "r.example.com" ports { from: 443 to: 443 }
            protocol { [type.googleapis.com/x.proxy.VlessClientConfig] { )" + uuid + R"( encryption: "none" } }
            transport { tcp { } reality { serverName: "www.example.com" } })",
         "HK", 2, 41, 96.0},
        {R"(tag: "Osaka gRPC" address: "grpc.example.com" ports { from: 443 to: 443 }
            protocol { [type.googleapis.com/x.proxy.TrojanClientConfig] { password: "p" } }
            transport { grpc { serviceName: "tunnel" } tls { serverName: "grpc.example.com" } })",
         "JP", 0, 0, 0},
        {R"(tag: "Frankfurt SS" address: "203.0.113.10" ports { from: 8388 to: 8388 }
            protocol { [type.googleapis.com/x.proxy.ShadowsocksClientConfig] { password: "p" cipherType: CHACHA20_POLY1305 } }
            transport { })",
         "DE", -1, 0, 0},
        {R"(tag: "Hysteria Paris, a long name that has to shrink to fit its cell" address: "hy.example.com"
            ports { from: 20000 to: 30000 }
            protocol { [type.googleapis.com/x.proxy.Hysteria2ClientConfig] { auth: "p" tlsConfig { serverName: "hy.example.com" } } })",
         "FR", 1, 120, 12.5},
        {R"(tag: "东京 IPLC 专线 🚀" address: "2001:db8::7" ports { from: 443 to: 443 }
            protocol { [type.googleapis.com/x.proxy.VlessClientConfig] { )" + uuid + R"( encryption: "none" } }
            transport { splithttp { path: "/x" } tls { serverName: "x.example.com" } })",
         "", 1, 230, 3.2},
        {R"(tag: "<b>x</b><img src=x>" address: "198.51.100.4" ports { from: 1080 to: 1080 }
            protocol { [type.googleapis.com/x.proxy.SocksClientConfig] { } } transport { })",
         "US", 0, 0, 0},
    };
}

// Builds the one state that the pictures share: seven sample rows with ids 1 to 7, then a chain
// with id 8, and on top of them the selection, the marks and the views. The ids follow the order
// of the samples, and the marks below depend on that.
nodes::NodeListState pictureState() {
    nodes::NodeListState state;
    std::int64_t id = 0;
    for (const Sample& sample : samples()) {
        x::HandlerConfig config;
        *config.mutable_outbound() = parseNode(sample.node);
        db::OutboundHandler row = db::newOutboundHandler(std::move(config));
        row.id = ++id;
        row.countryCode = QString::fromLatin1(sample.country);
        row.ok = sample.ok;
        row.ping = sample.ping;
        row.speed = sample.speed;
        state.rows.push_back(nodes::makeNodeRow(std::move(row)));
    }
    x::HandlerConfig chain;
    chain.mutable_chain()->set_tag("Chain via Tokyo and Frankfurt");
    // Hops in travel order by sample index: 0 is Tokyo 01, 3 is Frankfurt SS and 1 is Reality Hong
    // Kong. Each is parsed anew, so the chain holds its own copies.
    for (int hop : {0, 3, 1}) *chain.mutable_chain()->add_handlers() = parseNode(samples()[hop].node);
    db::OutboundHandler chainRow = db::newOutboundHandler(std::move(chain));
    chainRow.id = ++id;
    state.rows.push_back(nodes::makeNodeRow(std::move(chainRow)));

    // Tests on their way, and ticks of multi-select.
    auto change = [&](int at, const std::function<void(db::OutboundHandler&)>& edit) {
        // withHandler gives back a changed row, which has to be put into the slot again; calling
        // it alone would leave the list as it was.
        state.rows[at] = nodes::withHandler(state.rows[at], edit);
    };
    // Index 2 is Osaka gRPC and index 4 the Paris node with the long name, so the two kinds of
    // running test appear in different rows.
    change(2, [](db::OutboundHandler& h) { h.isUsabilityTesting = true; });
    change(4, [](db::OutboundHandler& h) { h.isSpeedTesting = true; });
    // Rows 0 and 1 have the ids 1 and 2, the same two that are marked as in use below. Those rows
    // therefore show a tick and the mark together.
    state.checked = {state.rows[0]->id(), state.rows[1]->id()};
    state.inUseTag4Id = 1;
    state.inUseTag6Id = 2;
    state.multiSelect = true;
    state.sort = nodes::NodeSortSpec{settings::Col::ping, 1};
    // The ampersand in the last name matters, because Qt buttons and tabs read a single one as a
    // shortcut marker.
    state.views = {db::OutboundHandlerGroup{QStringLiteral("default")}, db::OutboundHandlerGroup{QStringLiteral("work")},
                   db::OutboundHandlerGroup{QStringLiteral("home & away")}};
    db::Subscription feed;
    feed.id = 1;
    feed.name = QStringLiteral("Feed");
    state.views.push_back(db::SubscriptionInfo(feed));
    // A copy of the second entry, the group "work", so the current view is one of those offered.
    state.view = state.views[1];
    state.columns.protocol = true;
    return state;
}

// Width and language alone name the file, for example 650-zh.png, so a second run into the same
// folder uses the same names.
bool save(const QPixmap& picture, const QString& folder, int width, const char* language) {
    const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(width).arg(language));
    return engine::testing::savePicture(picture, file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/nodes-page");
    QDir().mkpath(folder);
    QTemporaryDir support;
    if (!support.isValid()) return 1;
    db::AppDatabase database(support.path(), db::silentEnvironment(support.path()));
    db::OutboundRepository repository(database);
    // One list serves all the windows. Since it ignores events, each page starts from the same
    // state.
    PictureNodeList nodeList(pictureState());
    core::ConnectionControllerState connected;
    connected.status = core::XStatus::connected;
    connected.proxySelectorMode = settings::ProxySelectorMode::auto_;
    connected.usesProxySelector = true;
    // Made with the connected state as its value, because no controller runs here to deliver one.
    const engine::ReplayStream<core::ConnectionControllerState> connection(connected);

    const struct {
        const char* name;
        settings::Language language;
    } languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};

    const QPalette palette = ui::themePalette(false);
    QApplication::setPalette(palette);
    int failures = 0;
    // Six widths in two languages make 12 files. 599 and 600, like the other values, are chosen
    // around the points where the columns change, so a new breakpoint needs its own width here.
    for (const int width : {599, 600, 650, 700, 901, 1200}) {
        for (const auto& language : languages) {
            // Declared first and so destroyed last, together with the page below it. The width
            // model, the page host and the snack bars are gone by then, so the page must not ask
            // for its place while it is being destroyed.
            QWidget root;
            root.setAutoFillBackground(true);
            root.setStyleSheet(ui::themeStyleSheet(palette));
            root.setFont(ui::themeFont(language.language, QApplication::font()));
            auto* stack = ui::makeChild<QStackedWidget>(&root);
            // Makes the stack, and the page in it, follow the resize of root.
            auto layout = std::make_unique<QVBoxLayout>();
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(stack);
            root.setLayout(layout.release());
            ui::WindowWidthModel widthModel;
            // Set before the page is made, so that a place asked for during construction already
            // has the right width.
            widthModel.setWidth(width);
            ui::StackedEditorPageHost pages(*stack);
            engine::testing::FakeClock clock;
            settings::SnackBarQueue snackBars(clock);
            const settings::AppLocalizations texts(language.language);
            // The callback captures the locals by reference and builds a new place at each call.
            // No addNodes callback is given.
            nodes::NodesPageServices services{nodeList, connection, repository, [&]() -> std::optional<nodes::EditorPlace> {
                                                  return nodes::EditorPlace{root, widthModel, pages, snackBars, texts};
                                              }};
            auto* page = ui::makeChild<nodes::OutboundPage>(stack, services, texts);
            stack->addWidget(page);
            root.resize(width, 560);
            root.show();
            engine::testing::processEventsFor(std::chrono::milliseconds(50));
            // Called after the first wait, when the page is shown and has its size. The second
            // wait lets the changes that follow from it settle before the picture.
            page->nodesPane().render();
            engine::testing::processEventsFor(std::chrono::milliseconds(20));
            if (!save(root.grab(), folder, width, language.name)) ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
