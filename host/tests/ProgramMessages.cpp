/*
 * Fills a running test program with the records its message boxes need and lists the openers that
 * bring those boxes up by clicks or a pushed link. seedMessageRecords stores one server and
 * connects once, so that pushed user-log records reach the log; the log and server openers find
 * their rows and card only after it. An opener whose target is missing reports a test failure and
 * returns. The openers share one window and its state, so their order counts: the last one signs
 * in and the program stays so.
 */
#include "ProgramMessages.h"

#include "ProgramClicks.h"
#include "ProgramWindow.h"

#include "AppRoot.h"
#include "AuthUserStore.h"
#include "ClientServices.h"
#include "ConnectionController.h"
#include "ConnectionLog.h"
#include "ConnectionLogList.h"
#include "DeepLinkSource.h"
#include "DevcoreControls.h"
#include "Navigator.h"
#include "OpenSourceLicensesPage.h"
#include "SecureStore.h"
#include "ServerRecords.h"
#include "ServerServices.h"
#include "SettingTile.h"

#include "RunTask.h"
#include "TestSupport.h"

#include "x/userlogger/userlogger.pb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;
using engine::testing::processEventsUntil;

// The sid is what a later failure() names to speak of this same session.
x::userlogger::UserLogMessage route(std::uint32_t sid, const char* dst) {
    x::userlogger::UserLogMessage record;
    record.mutable_routemessage()->set_sid(sid);
    record.mutable_routemessage()->set_dst(dst);
    record.mutable_routemessage()->set_tag("direct");
    return record;
}

// Carries a session number but no destination, so it means something only after a route() with the
// same sid.
x::userlogger::UserLogMessage failure(std::uint32_t sid) {
    x::userlogger::UserLogMessage record;
    record.mutable_sessionerror()->set_sid(sid);
    record.mutable_sessionerror()->set_message("i/o timeout");
    return record;
}

// Has no sid: a rejection stands alone and refers to no earlier route().
x::userlogger::UserLogMessage reject() {
    x::userlogger::UserLogMessage record;
    record.mutable_rejectmessage()->set_dst("10.0.0.9:443");
    record.mutable_rejectmessage()->set_reason("blocked");
    return record;
}

// A connection log in the window: an entry, an entry with a problem and a rejection, left there
// by a connect.
void fillConnectionLog(ProgramWindow& program) {
    ClientServices& services = program.services();
    // Logging is switched on before the connect is requested, so the connection comes up with it
    // already asked for.
    services.connectionLog().controller().add(logs::LogEnabledChanged{true});
    services.connectionController().add(core::ConnectRequested{});
    if (!processEventsUntil([&] { return services.connectionController().state().status == core::XStatus::connected; }, 30s)) {
        ADD_FAILURE() << "the program does not connect";
        return;
    }
    // The same library path that ProgramWindow gives the program as its core, so that these
    // controls reach the core it runs on.
    core::testing::DevcoreControls devcore(QStringLiteral(DEVCORE_LIBRARY_PATH));
    // A connected status does not yet show that the program listens for log records. A record
    // pushed before the stream is open would have no reader.
    if (!processEventsUntil([&] { return devcore.userLogStreams() == 1; }, 10s)) {
        ADD_FAILURE() << "no user-log stream";
        return;
    }
    // Order matters: failure(2) names the session that route(2) opens. Session 1 gets no failure,
    // so a.example.com stays a plain entry and b.example.com becomes the one with the problem.
    for (const auto& record : {route(1, "a.example.com:443"), route(2, "b.example.com:443"), failure(2), reject()})
        devcore.pushUserLog(record);
    // Nothing here tells when the records have arrived, so events run for a fixed time before the
    // disconnect ends the stream.
    processEventsFor(300ms);
    services.connectionController().add(core::DisconnectRequested{});
    processEventsUntil([&] { return services.connectionController().state().status == core::XStatus::disconnected; }, 30s);
}

// Returns the first visible dialog in a list without a promised order, so callers count on at most
// one being open. Null when there is none.
QDialog* shownDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// Taps the log's rows, newest last, until one opens the dialog of that name.
void tapLogRowOpening(ProgramWindow& program, const QString& dialogName) {
    go(program, QStringLiteral("/log"));
    auto* list = visibleNamed<logs::ConnectionLogList>(program.root(), QString());
    if (!list) {
        ADD_FAILURE() << "no connection log on the log page";
        return;
    }
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        // The click goes to a point in the viewport, so the row has to be scrolled into view
        // before its layout is asked for.
        list->scrollTo(list->model()->index(row, 0));
        const std::optional<logs::RowLayout> layout = list->rowLayout(row);
        // A row without a layout or with an empty tap area has no point to click and is passed
        // over.
        if (!layout || layout->tapRect.isEmpty()) continue;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout->tapRect.center());
        processEventsFor(100ms);
        QDialog* dialog = shownDialog();
        // The wanted dialog is left open on purpose: the caller looks at it and closes it.
        if (dialog && dialog->objectName() == dialogName) return;
        // Another row's dialog must go before the next tap, or shownDialog() could find it again.
        // Looking for rejectDetails, for example, a quickRuleDialog is cancelled here and the next
        // row is tried.
        if (dialog) dialog->reject();
        processEventsFor(50ms);
    }
    ADD_FAILURE() << "no row of the log opens " << dialogName.toStdString();
}

void openServerPageAndClick(ProgramWindow& program, const QString& button) {
    go(program, QStringLiteral("/server"));
    // The page may still show the keys, as an earlier walk left it.
    if (auto* servers = visibleNamed<QAbstractButton>(program.root(), QStringLiteral("chip_servers"))) {
        servers->click();
        processEventsFor(100ms);
    }
    QWidget* card = nullptr;
    // The condition assigns card while it polls, so a wait that succeeds also leaves the widget to
    // click. The card may take a moment to appear after the page change.
    if (!processEventsUntil([&] { return (card = visibleNamed<QWidget>(program.root(), QStringLiteral("serverCard"))); }, 5s)) {
        ADD_FAILURE() << "no server card";
        return;
    }
    // The point is in the card's own coordinates, near its top left corner. The button is looked
    // for only after this click has had time to take effect.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    processEventsFor(200ms);
    click(program, button);
}

} // namespace

// Signed in with a session that the last run left, far from its expiry.
void signIn(ProgramWindow& program) {
    ClientServices& services = program.services();
    // The expiry is in seconds since the epoch: 30 * 24 * 3600 = 2,592,000 seconds, thirty days
    // from now.
    const QJsonObject session{{"access_token", "walk-access"}, {"refresh_token", "walk-refresh"},
                              {"expires_at", QDateTime::currentSecsSinceEpoch() + 30 * 24 * 3600},
                              {"user", QJsonObject{{"id", "walk-user"}, {"email", "walk@example.com"}}}};
    // The session has to be in the store, under the key the account code uses, before restore() is
    // run.
    engine::testing::runTask(services.secureStore().write(
        account::AuthUserStore::sessionKey(), QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact))));
    engine::testing::runTask(services.auth().restore());
    processEventsFor(100ms);
}

void seedMessageRecords(ProgramWindow& program) {
    servers::SshServerSecrets secrets;
    secrets.user = QStringLiteral("root");
    secrets.password = QStringLiteral("walk-password");
    // With the loopback address below, this port keeps an attempt to reach the server on this
    // machine.
    secrets.port = 1;
    engine::testing::runTask(program.services().serverServices().records().addServer(
        QStringLiteral("walk"), QStringLiteral("127.0.0.1"), db::AuthMethod::password, secrets));
    fillConnectionLog(program);
}

// The lambdas capture nothing and get the window when called, so the list can be built before any
// program runs. isPage stays false for these entries, as they open dialogs.
QList<EditorOpener> programMessageOpeners() {
    return {
        {QStringLiteral("log entry, quick rules"),
         [](ProgramWindow& p) { tapLogRowOpening(p, QStringLiteral("quickRuleDialog")); }},
        {QStringLiteral("log entry with a problem"),
         [](ProgramWindow& p) { tapLogRowOpening(p, QStringLiteral("logEntryDetails")); }},
        {QStringLiteral("log rejection"), [](ProgramWindow& p) { tapLogRowOpening(p, QStringLiteral("rejectDetails")); }},
        {QStringLiteral("server shutdown question"),
         [](ProgramWindow& p) { openServerPageAndClick(p, QStringLiteral("serverShutdown")); }},
        {QStringLiteral("server restart question"),
         [](ProgramWindow& p) { openServerPageAndClick(p, QStringLiteral("serverRestart")); }},
        {QStringLiteral("licence"),
         [](ProgramWindow& p) {
             go(p, QStringLiteral("/setting/openSourceSoftwareNotice"));
             auto* notice = p.root().findChild<shell::OpenSourceLicensesPage*>();
             if (!notice || notice->componentTiles().empty()) {
                 ADD_FAILURE() << "no component on the notice page";
                 return;
             }
             // front() needs the check for an empty list above.
             notice->componentTiles().front()->click();
             processEventsUntil([] { return shownDialog() != nullptr; }, 5s);
         }},
        {QStringLiteral("subscription link question"),
         [](ProgramWindow& p) {
             // The inner address is percent-encoded, so that its colons and slashes stay part of
             // the url parameter. The link enters by the window's own link source, the one
             // DesktopApp was built with.
             p.links().push(QStringLiteral("ombrix://install-config?url=https%3A%2F%2F127.0.0.1%3A1%2Fsub&name=Walk"));
             processEventsUntil([] { return shownDialog() != nullptr; }, 5s);
         }},
        // Last: it signs in.
        {QStringLiteral("delete account question"),
         [](ProgramWindow& p) {
             // The sign-in comes before the account page is opened, since deleting an account
             // needs one.
             signIn(p);
             go(p, QStringLiteral("/setting/account"));
             click(p, QStringLiteral("accountDelete"));
         }},
    };
}

} // namespace host
