// Renders the connection log page offscreen, wide and narrow, and its two dialogs, in English
// and Chinese, over the development core, and saves each as <folder>/log-<view>-<language>.png.

#include "ConnectionLog.h"
#include "ConnectionLogList.h"
#include "ConnectionLogPage.h"
#include "LogDialogs.h"
#include "LogFilterBar.h"

#include "Clock.h"
#include "ConnectionController.h"
#include "CoreController.h"
#include "DevcoreStack.h"
#include "OutboundRepository.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "Theme.h"

#include "SavePicture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using engine::testing::processEventsUntil;

// The sid is what a later session end refers to. A direct route has the tag "direct", one through
// a node that node's id, and one through a chain the ids joined with "-".
x::userlogger::UserLogMessage route(std::uint32_t sid, const char* dst, const std::string& tag, const char* selector,
                                    const char* app = "", const char* sniffed = "") {
    x::userlogger::UserLogMessage record;
    auto* r = record.mutable_routemessage();
    r->set_sid(sid);
    r->set_dst(dst);
    r->set_tag(tag);
    r->set_selectortag(selector);
    r->set_appid(app);
    r->set_sniffdomain(sniffed);
    return record;
}

// The time is the current one in whole seconds, and each rejection names the same application and
// reason.
x::userlogger::UserLogMessage reject(const char* dst, const char* domain) {
    x::userlogger::UserLogMessage record;
    auto* r = record.mutable_rejectmessage();
    r->set_dst(dst);
    r->set_domain(domain);
    r->set_reason("blocked by rule");
    r->set_timestamp(QDateTime::currentSecsSinceEpoch());
    r->set_appid("C:\\Windows\\System32\\svchost.exe");
    return record;
}

// Ends the session of an earlier route with the same sid, so it has to be pushed after that route.
// The error and the traffic then show on that route's entry.
x::userlogger::UserLogMessage sessionEnd(std::uint32_t sid, const char* error, std::uint32_t up, std::uint32_t down) {
    x::userlogger::UserLogMessage record;
    auto* e = record.mutable_sessionerror();
    e->set_sid(sid);
    e->set_message(error);
    e->set_up(up);
    e->set_down(down);
    e->set_dns("223.5.5.5:53");
    return record;
}

// Stores a node that has nothing but a name, which is all the pictures need, and returns the id
// the database gave it. The id becomes the tag of the routes through that node.
std::int64_t storeNode(db::AppDatabase& database, const char* name) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag(name);
    db::OutboundRepository nodes(database);
    return engine::testing::runTask(nodes.addHandlerToDefaultGroup(db::newOutboundHandler(std::move(config)))).id;
}

// Events run for 150 ms before the grab, so that pending layout and painting are done when the
// picture is taken. False means the picture was not saved.
bool save(QWidget& widget, const QString& file) {
    engine::testing::processEventsFor(std::chrono::milliseconds(150));
    return engine::testing::savePicture(widget.grab(), file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an argument the folder is relative to the working directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/log");
    QDir().mkpath(folder);
    // Declared before the stack, so the folder is removed only after the stack that keeps its
    // files there is gone.
    QTemporaryDir support;
    if (!support.isValid()) return 1;

    core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), support.path());
    stack.devcore().reset();
    stack.settings().setInboundMode(settings::InboundMode::systemProxy);
    stack.settings().setEnableLog(true);
    stack.settings().setShowApp(true);
    QCoro::waitFor(stack.start());
    const std::int64_t hk = storeNode(stack.database(), "香港 01");
    const std::int64_t jp = storeNode(stack.database(), "Tokyo 02");
    engine::SystemClock clock;
    logs::ConnectionLog log(stack.settings(), stack.coreController(), stack.database(), clock, stack.messages);
    stack.connection().add(core::ConnectRequested{});
    // Records can be pushed only once the core has a user log stream open to carry them, so a
    // missing stream ends the run with code 1.
    if (!processEventsUntil([&] { return stack.devcore().userLogStreams() == 1; })) {
        std::fprintf(stderr, "the core did not open the user log\n");
        return 1;
    }
    // The tags are built from the ids just stored: with ids 1 and 2, the node is "1" and the chain
    // "1-2".
    const std::string node = std::to_string(hk);
    const std::string chain = std::to_string(hk) + "-" + std::to_string(jp);
    // One record for each kind of row: direct, through a node, an IP with its sniffed domain, a
    // chain, a rejection, and a route without an application. The order counts: session 3 ends
    // after its route, and the dialogs below pick entries by position.
    for (const auto& record :
         {route(1, "www.example.com", "direct", "", "C:\\Program Files\\Browser\\browser.exe"),
          route(2, "video.example.net", node, "代理", "C:\\Program Files\\Player\\player.exe"),
          route(3, "142.250.72.14", node, "streaming", "", "maps.example.org"),
          route(4, "api.example.io", chain, "代理", "C:\\Tools\\sync.exe"), reject("203.0.113.9", "ads.example.com"),
          route(5, "198.51.100.7", "direct", ""), sessionEnd(3, "i/o timeout", 1200, 0),
          route(6, "cdn.example.com", node, "代理")})
        stack.devcore().pushUserLog(record);
    processEventsUntil([&] { return log.controller().state().view->length() == 11; });

    // Eight pictures are saved: for both languages the page at two widths, and the two dialogs
    // once.
    int failures = 0;
    for (const settings::Language language : {settings::Language::en, settings::Language::zh}) {
        const char* code = language == settings::Language::en ? "en" : "zh";
        const settings::AppLocalizations texts(language);
        const QPalette palette = ui::themePalette(false);
        QApplication::setPalette(palette);
        for (const auto& [name, width] : {std::pair{"wide", 900}, std::pair{"narrow", 420}}) {
            // Each picture gets a fresh window and page, so nothing carries over from the last
            // size or language. Both go at the end of the loop's body.
            QWidget root;
            root.setStyleSheet(ui::themeStyleSheet(palette));
            root.setAutoFillBackground(true);
            root.setFont(ui::themeFont(language, QApplication::font()));
            auto column = std::make_unique<QVBoxLayout>();
            // Without margins the page is as wide as the window: 900 is enough for the filter
            // bar's single row, 420 is not.
            column->setContentsMargins(0, 0, 0, 0);
            auto page = std::make_unique<logs::ConnectionLogPage>(log, texts);
            logs::ConnectionLogPage* shown = page.get();
            column->addWidget(page.release());  // owned by root once the layout is set
            root.setLayout(column.release());
            root.show();
            root.resize(width, 560);
            engine::testing::processEventsFor(std::chrono::milliseconds(100));
            // The size has to settle first; then the page is brought up to date at once instead of
            // at its next own refresh.
            shown->renderNow();
            // A failed save adds 1, as true converts to 1.
            failures += !save(root, QDir(folder).filePath(QStringLiteral("log-%1-%2.png").arg(QLatin1String(name), QLatin1String(code))));

            if (width != 900) continue;
            // Copies the connection entries and skips statuses and rejections, so the positions
            // count routes only: at(1) is route 2, which has no problem, and at(2) is route 3,
            // whose session ended with a timeout.
            const auto entries = [&] {
                std::vector<logs::ConnectionLogEntry> out;
                for (const logs::ConnectionLogItem& item : *log.controller().state().view)
                    if (const auto* e = std::get_if<logs::ConnectionLogEntry>(&item)) out.push_back(*e);
                return out;
            }();
            const logs::LogPalette colors = logs::logPalette(palette);
            auto quickRule = std::make_unique<logs::QuickRuleDialog>(entries.at(1), log, texts, colors, shown);
            quickRule->show();
            failures += !save(*quickRule, QDir(folder).filePath(QStringLiteral("log-quick-rule-%1.png").arg(QLatin1String(code))));
            auto details = std::make_unique<logs::LogEntryDetails>(entries.at(2), log, texts, colors, shown);
            details->show();
            failures += !save(*details, QDir(folder).filePath(QStringLiteral("log-details-%1.png").arg(QLatin1String(code))));
            // The dialogs have the page as parent and a unique_ptr as owner. They are deleted here
            // while the page still exists, and each leaves its parent's children as it goes, so
            // nothing is deleted twice.
            details.reset();
            quickRule.reset();
        }
    }
    // The tunnel is taken down before the log and the stack are destroyed at the end of main.
    stack.connection().add(core::DisconnectRequested{});
    processEventsUntil([&] { return stack.tunnel().status() == core::YxStatus::disconnected; });
    engine::testing::processEventsFor(std::chrono::milliseconds(200));
    return failures == 0 ? 0 : 1;
}
