// Renders the node editor for each protocol, XHTTP with download settings, REALITY and a chain of
// three hops offscreen, as the dialog over a window 1000 wide and as the page of a window 500
// wide, in both languages, and saves each as <folder>/<name>-<width>-<language>.png.

#include "ChainProxyDialog.h"
#include "NodeEditor.h"

#include "AppDatabase.h"
#include "OutboundRepository.h"

#include "Detach.h"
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

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Put in place of the marker by withUuid, so the samples that need an id share this one.
constexpr const char* kUuid = "b831381d-6324-4d53-ad4f-8cda48b30811";

struct Sample {
    const char* name;
    std::string node;          // protobuf text format of the stored node
    const char* shown = "";    // the field scrolled into view, when not the first
};

// Each pass searches from the start again, which ends because the inserted id does not contain the
// marker. The 6 is the length of the marker and must change with it. Text without a marker comes
// back as it was.
std::string withUuid(std::string text) {
    for (auto at = text.find("@UUID@"); at != std::string::npos; at = text.find("@UUID@"))
        text.replace(at, 6, kUuid);
    return text;
}

// The names do double duty: they become file names, so they must be unique, and main finds the
// chain's hops by them, so renaming vmess, trojan or reality means changing that list too. The
// last two entries also name a field far down the form, which grab scrolls to.
std::vector<Sample> samples() {
    return {
        {"vmess", withUuid(R"(tag: "Tokyo 01" address: "ws.example.com" ports { from: 443 to: 443 } enableMux: true
            protocol { [type.googleapis.com/x.proxy.VmessClientConfig] { id: "@UUID@" security: SecurityType_AUTO } }
            transport { websocket { host: "cdn.example.com" path: "/ray" header { key: "User-Agent" value: "Mozilla/5.0" } }
                        tls { serverName: "cdn.example.com" nextProtocol: "h2" nextProtocol: "http/1.1" } })")},
        {"trojan", R"(tag: "Osaka gRPC" address: "grpc.example.com" ports { from: 443 to: 443 }
            protocol { [type.googleapis.com/x.proxy.TrojanClientConfig] { password: "correct horse" } }
            transport { grpc { serviceName: "tunnel" } tls { serverName: "grpc.example.com" imitate: "chrome" } })"},
        {"vless", withUuid(R"(tag: "Seoul vision" address: "v.example.com" ports { from: 443 to: 443 }
            protocol { [type.googleapis.com/x.proxy.VlessClientConfig] { id: "@UUID@" flow: "xtls-rprx-vision" encryption: "none" } }
            transport { tcp { } tls { serverName: "v.example.com" } })")},
        {"shadowsocks", R"(tag: "Frankfurt SS" address: "203.0.113.10" ports { from: 8388 to: 8388 }
            protocol { [type.googleapis.com/x.proxy.ShadowsocksClientConfig] { password: "s3cret" cipherType: CHACHA20_POLY1305 } }
            transport { })"},
        {"socks", R"(tag: "Office SOCKS" address: "10.0.0.2" ports { from: 1080 to: 1080 }
            protocol { [type.googleapis.com/x.proxy.SocksClientConfig] { name: "alice" password: "pw" } }
            transport { })"},
        {"hysteria2", R"(tag: "Hysteria Paris" address: "hy.example.com" ports { from: 20000 to: 30000 }
            protocol { [type.googleapis.com/x.proxy.Hysteria2ClientConfig] {
              auth: "hy-pass" fastOpen: true
              quic { maxIdleTimeout: 30 keepAlivePeriod: 10 initialStreamReceiveWindowBytes: 8388608
                     maxStreamReceiveWindowBytes: 8388608 initialConnectionReceiveWindowBytes: 20971520
                     maxConnectionReceiveWindowBytes: 20971520 }
              bandwidth { maxTx: 50 maxRx: 200 } tlsConfig { serverName: "hy.example.com" } } })"},
        {"xhttp-download", withUuid(R"(tag: "XHTTP split" address: "up.example.com" ports { from: 443 to: 443 }
            protocol { [type.googleapis.com/x.proxy.VlessClientConfig] { id: "@UUID@" encryption: "none" } }
            transport {
              splithttp { host: "up.example.com" path: "/up" mode: "stream-up" headers { key: "X-Client" value: "ombrix" }
                downloadSettings { address: "down.example.com" port: 443 xhttpConfig { host: "down.example.com" path: "/down" }
                                   tls { serverName: "down.example.com" } } }
              tls { serverName: "up.example.com" } })"),
         "stream.splithttp.download"},
        {"reality", withUuid(R"(tag: "Reality HK" address: "r.example.com" ports { from: 443 to: 443 }
            protocol { [type.googleapis.com/x.proxy.VlessClientConfig] { id: "@UUID@" flow: "xtls-rprx-vision" encryption: "none" } }
            transport { tcp { } reality { serverName: "www.example.com" Fingerprint: "chrome"
                        pbk: "Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw" sid: "6ba85179e30d4fc2" spiderX: "/" } })"),
         "stream.reality.spiderX"},
    };
}

// An unknown field or enum name in a sample makes the parser fail. That is reported on stderr but
// does not count as a failed picture, so the exit code alone does not tell of it.
x::OutboundHandlerConfig parseNode(const std::string& text) {
    x::OutboundHandlerConfig node;
    if (!google::protobuf::TextFormat::ParseFromString(text, &node)) std::fprintf(stderr, "a sample does not parse\n");
    return node;
}

// The window the editors open over, as the root makes it.
struct Window {
    explicit Window(int width, settings::Language language) {
        const QPalette palette = ui::themePalette(false);
        QApplication::setPalette(palette);
        root.setAutoFillBackground(true);
        root.setStyleSheet(ui::themeStyleSheet(palette));
        root.setFont(ui::themeFont(language, QApplication::font()));
        stack->addWidget(home);
        root.resize(width, 900);
        // The stack is not in a layout and would otherwise keep its own size inside root.
        stack->resize(width, 900);
        root.show();
        widthModel.setWidth(width);
        snackBars.attachHost();
    }

    // Refers to the members of this window, which is why main closes the editor before the window
    // goes out of scope.
    nodes::EditorPlace place(settings::Language language) {
        return nodes::EditorPlace{root, widthModel, pages, snackBars, settings::AppLocalizations(language)};
    }

    // The editor as shown, scrolled to the field: the dialog alone, or the whole window under
    // the page.
    QPixmap grab(const char* shown = "") {
        // Time for the detached coroutine to open its editor; the lookups below would find nothing
        // before that.
        engine::testing::processEventsFor(std::chrono::milliseconds(100));
        auto* dialog = root.findChild<QDialog*>(QStringLiteral("editorDialog"));
        // Tall enough to show much of the form, yet below the window's height of 900. The wait
        // after it is needed because the field's position is read from the finished layout.
        if (dialog) dialog->resize(520, 880);
        engine::testing::processEventsFor(std::chrono::milliseconds(50));
        auto* scroll = root.findChild<QScrollArea*>(QStringLiteral("editorScroll"));
        auto* field = root.findChild<QWidget*>(QString::fromLatin1(shown));
        // The check of the name keeps a sample without a field from scrolling to whatever the
        // lookup returned for an empty name.
        if (scroll && field && *shown != '\0') {
            // The position is taken within the scrolled content, so it does not depend on how far
            // the view is scrolled already. A field at 700 gives 660, which leaves 40 pixels above
            // it. One at 10 gives -30, which the scroll bar limits to its minimum.
            scroll->verticalScrollBar()->setValue(field->mapTo(scroll->widget(), QPoint(0, 0)).y() - 40);
            engine::testing::processEventsFor(std::chrono::milliseconds(50));
        }
        return dialog ? dialog->grab() : root.grab();
    }

    // Clicks one button, the first that exists, and then waits briefly so that the editor's
    // coroutine can finish while the window is still there.
    void close() {
        for (const char* name : {"editorCancel", "backButton"}) {
            if (auto* button = root.findChild<QAbstractButton*>(QString::fromLatin1(name))) {
                button->click();
                break;
            }
        }
        engine::testing::processEventsFor(std::chrono::milliseconds(20));
    }

    // Kept in this order because the later members are built from the earlier ones: pages from
    // stack, snackBars from clock. Being first, root is destroyed last.
    QWidget root;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&root);
    QWidget* home = ui::makeChild<QWidget>(stack);
    ui::WindowWidthModel widthModel;
    ui::StackedEditorPageHost pages{*stack};
    engine::testing::FakeClock clock;
    settings::SnackBarQueue snackBars{clock};
};

bool save(const QPixmap& picture, const QString& folder, const QString& name, int width, const char* language) {
    const QString file = QDir(folder).filePath(QStringLiteral("%1-%2-%3.png").arg(name).arg(width).arg(language));
    return engine::testing::savePicture(picture, file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/nodes");
    QDir().mkpath(folder);
    // The database lives in a folder of its own that is removed at the end, so no existing data is
    // read or changed.
    QTemporaryDir support;
    if (!support.isValid()) return 1;
    db::AppDatabase database(support.path(), db::silentEnvironment(support.path()));
    db::OutboundRepository repository(database);

    const struct {
        const char* name;
        settings::Language language;
    } languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};

    int failures = 0;
    // Eight samples and the chain, at two widths and in two languages, make 36 files.
    for (const int width : {1000, 500}) {
        for (const auto& language : languages) {
            for (const Sample& sample : samples()) {
                // A new window for each sample, so that no editor or scroll position carries over
                // to the next picture.
                Window window(width, language.language);
                // Only the config is filled in and the row is never stored in the database. It
                // stays alive until the editor has been closed at the end of this pass.
                db::OutboundHandler row;
                *row.config.mutable_outbound() = parseNode(sample.node);
                engine::detach(nodes::editNode(window.place(language.language), row), QStringLiteral("screenshot"));
                if (!save(window.grab(sample.shown), folder, QString::fromLatin1(sample.name), width, language.name)) ++failures;
                window.close();
            }
            Window window(width, language.language);
            x::ChainHandlerConfig chain;
            chain.set_tag("Home → Tokyo → exit");
            // The outer loop runs over the hops, so the chain keeps the order written here
            // whatever the order of the samples is.
            for (const char* hop : {"vmess", "trojan", "reality"}) {
                for (const Sample& sample : samples()) {
                    // The conversion to a string compares the characters; two plain pointers would
                    // be compared by address.
                    if (sample.name == std::string(hop)) *chain.add_handlers() = parseNode(sample.node);
                }
            }
            engine::detach(nodes::editChain(window.place(language.language), nodes::ExistingNodeSources{repository, {}}, chain),
                           QStringLiteral("screenshot"));
            // Without a field name the form stays at its top.
            if (!save(window.grab(), folder, QStringLiteral("chain"), width, language.name)) ++failures;
            window.close();
        }
    }
    // A failed save does not stop the run, but one is enough for exit code 1.
    return failures == 0 ? 0 : 1;
}
