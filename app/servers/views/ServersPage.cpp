/*
 * Hosts the servers branch: two chips switch between the server grid and the key list, and a
 * server opens on a page of its own. The grid's signals start the work: open goes to openServer(),
 * while add, edit and delete run as detached coroutines. A server page sits either in m_stack
 * beside the main view or with the window's page host, and m_serverPage tracks it in both cases;
 * closeServer() tells the two apart by the page's parent. The place is asked for again at each
 * use, as it can be absent.
 */
#include "ServersPage.h"

#include "ServerGrid.h"
#include "QuickDeploySection.h"
#include "RunQuickDeploy.h"
#include "ServerPage.h"
#include "ServerRecords.h"
#include "SshKeyList.h"
#include "SshServerForm.h"

#include "AppError.h"
#include "ChoiceChips.h"
#include "Detach.h"
#include "EditorPageHost.h"
#include "Log.h"
#include "MakeChild.h"
#include "SnackBarQueue.h"
#include "WindowWidthModel.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace servers {
namespace {

const QString kServersKey = QStringLiteral("servers");
const QString kKeysKey = QStringLiteral("keys");
constexpr int kPageMargin = 16;

} // namespace

ServersPage::ServersPage(ServersPageServices services, const settings::AppLocalizations& texts, QWidget* parent)
    : ui::Page(parent), m_services(std::move(services)), m_texts(texts) {
    setObjectName(QStringLiteral("serversPage"));
    auto* outer = ui::makeChild<QVBoxLayout>(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = ui::makeChild<QStackedWidget>(this);
    outer->addWidget(m_stack);

    auto* main = ui::makeChild<QWidget>(m_stack);
    auto* column = ui::makeChild<QVBoxLayout>(main);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->setSpacing(10);
    m_segments = ui::makeChild<ui::ChoiceChips>(main);
    column->addWidget(m_segments, 0, Qt::AlignLeft);
    m_content = ui::makeChild<QStackedWidget>(main);
    m_grid = ui::makeChild<ServerGrid>(m_content, m_services.database, texts);
    m_keys = ui::makeChild<SshKeyList>(m_content, m_services, texts);
    m_content->addWidget(m_grid);
    m_content->addWidget(m_keys);
    column->addWidget(m_content, 1);
    m_stack->addWidget(main);

    connect(m_segments, &ui::ChoiceChips::chipClicked, this,
            [this](const QString& key) { choose(key == kKeysKey ? Segment::keys : Segment::servers); });
    connect(m_grid, &ServerGrid::openRequested, this, &ServersPage::openServer);
    // An empty optional asks for a new server; the edit handler below sends an existing one
    // through the same coroutine.
    connect(m_grid, &ServerGrid::addRequested, this,
            [this] { engine::detach(editServer(std::nullopt), QStringLiteral("add server")); });
    connect(m_grid, &ServerGrid::editRequested, this, [this](const db::SshServer& server) {
        engine::detach(editServer(server), QStringLiteral("edit server"));
    });
    // The signal hands over a reference, but the coroutine takes the server by value, so it keeps
    // its own copy after this handler has returned.
    connect(m_grid, &ServerGrid::deleteRequested, this, [this](const db::SshServer& server) {
        engine::detach(deleteServer(server), QStringLiteral("delete server"));
    });
    // The chips are set in retranslate(), so it runs before choose() selects one.
    retranslate(texts);
    choose(Segment::servers);
}

// A server page shown over the window belongs to the window's page host and closes by itself.
ServersPage::~ServersPage() = default;

void ServersPage::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_segments->setChip(kServersKey, texts.text(QStringLiteral("服务器"), QStringLiteral("Server")));
    m_segments->setChip(kKeysKey, texts.text(QStringLiteral("SSH密钥"), QStringLiteral("SSH Key")));
    m_grid->retranslate(texts);
    m_keys->retranslate(texts);
    // The QPointer turns null when the page is destroyed elsewhere, so a page that its host has
    // deleted is skipped.
    if (m_serverPage) m_serverPage->retranslate(texts);
}

void ServersPage::choose(Segment segment) {
    m_segment = segment;
    m_segments->setSelected(segment == Segment::keys ? kKeysKey : kServersKey);
    // The cast gives both branches of the conditional one type, as the two widget classes do not
    // convert to each other.
    m_content->setCurrentWidget(segment == Segment::keys ? static_cast<QWidget*>(m_keys) : m_grid);
}

bool ServersPage::isCompact() const {
    const auto place = m_services.place();
    return !place || place->width.isNarrowLayout();
}

// Closes the current server page first, so at most one is tracked at a time.
void ServersPage::openServer(const db::SshServer& server) {
    closeServer();
    const auto place = m_services.place();
    // Without a place the page gets the compact layout but still opens in m_stack below, because
    // there is no page host to show it.
    const bool compact = !place || place->width.isNarrowLayout();
    auto page = std::make_unique<ServerPage>(server, compact, m_services.operations, m_services.snackBars,
                                             m_services.confirm, m_texts);
    // Taken before ownership moves on to the page host or the stack.
    m_serverPage = page.get();
    if (m_services.quickDeploy && place) addQuickDeploy(*page, server, *place);
    if (compact && place) {
        // The page host outlives this page, so the back action does not depend on it.
        ui::EditorPageHost& pages = place->pages;
        ServerPage* shown = page.get();
        // The shown page is the context object, so the connection ends with that page and not with
        // this one.
        connect(shown, &ServerPage::backRequested, shown, [&pages, shown] { pages.closePage(*shown); });
        pages.showPage(std::move(page));
        return;
    }
    connect(m_serverPage, &ServerPage::backRequested, this, &ServersPage::closeServer);
    // addWidget() makes the stack the page's parent, which is the mark closeServer() looks for.
    m_stack->addWidget(page.release());
    m_stack->setCurrentWidget(m_serverPage);
}

void ServersPage::addQuickDeploy(ServerPage& page, const db::SshServer& server, const ServerViewPlace& place) {
    const QuickDeployHooks hooks = *m_services.quickDeploy;
    // The window, its width and its page host outlive every server page shown over them.
    QuickDeployContext context{place.window, place.width,         place.pages,
                               hooks.tracker, place.snackBars, hooks.language,
                               QuickDeployServices{hooks.secrets, hooks.core}, hooks.addNodes};
    // The handler captures copies of the context and the server, because the caller's reference
    // may be gone by the time a preset is clicked.
    auto* section = ui::makeChild<QuickDeploySection>(
        &page, server.id, hooks.tracker, place.width,
        [context, server](const QuickDeployPreset& preset) {
            engine::detach(runQuickDeploy(context, server, preset), QStringLiteral("quick deploy"));
        },
        m_texts);
    page.setQuickDeploySection(section);
}

void ServersPage::closeServer() {
    if (!m_serverPage) return;
    ServerPage* page = m_serverPage;
    // Cleared before the page is taken down, so a nested call returns at the check above.
    m_serverPage = nullptr;
    if (page->parent() == m_stack) {
        m_stack->removeWidget(page);
        // This can run inside the page's own backRequested signal, so the deletion waits for the
        // event loop.
        page->deleteLater();
        return;
    }
    // A page with another parent was given to the page host, so the host has to close it.
    if (auto place = m_services.place()) place->pages.closePage(*page);
}

QCoro::Task<> ServersPage::deleteServer(db::SshServer server) {
    // What is needed after the await is taken from the page first: the page can be destroyed while
    // the deletion runs, but the services outlive it and the locals live in the coroutine frame.
    ServerRecords& records = m_services.records;
    settings::SnackBarQueue& snackBars = m_services.snackBars;
    const QString failed = m_texts.text(QStringLiteral("删除失败"), QStringLiteral("Delete failed"));
    std::optional<engine::AppError> failure;
    try {
        co_await records.deleteServer(std::move(server));
    } catch (const engine::AppError& error) {
        // Only an AppError becomes a message; other exceptions leave the coroutine.
        failure = error;
    }
    if (!failure) co_return;
    engine::logDebug(QStringLiteral("delete server error: ") + failure->text());
    snackBars.showSnackBar(failed, std::chrono::milliseconds(4000));
}

// Edits the given server, or adds one when the optional is empty. Without a place there is nowhere
// to show the form, and nothing happens.
QCoro::Task<> ServersPage::editServer(std::optional<db::SshServer> server) {
    const auto place = m_services.place();
    if (!place) co_return;
    // The place is a local of the coroutine, so it stays alive until the form is done.
    co_await showServerForm(m_services, *place, std::move(server));
}

} // namespace servers
