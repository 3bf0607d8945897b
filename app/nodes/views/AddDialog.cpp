/*
 * Builds the add dialog's three tabs over form data that outlives them, and turns the tab shown
 * into a result when the user saves. showAddDialog hands the content to the shared editor and
 * suspends until that closes. Meanwhile the editor's save callback runs the shown tab's checks and
 * leaves the result in the suspended coroutine, which returns it afterwards. The content also
 * reports a height that follows the shown tab, so that a short form doesn't get a tall one's room.
 */
#include "AddDialog.h"

#include "ChainProxyDialog.h"
#include "ChainProxyEditor.h"
#include "OutboundFormView.h"
#include "SubscriptionForm.h"

#include "OutboundForm.h"

#include "MakeChild.h"
#include "ShowEditor.h"
#include "SnackBarQueue.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nodes {

// Constructor and destructor are defined here because the header only declares OutboundForm, and
// the unique_ptr needs the full type to make and delete it.
detail::AddDialogForms::AddDialogForms() : node(std::make_unique<OutboundForm>()) {}

detail::AddDialogForms::~AddDialogForms() = default;

AddDialogContent::AddDialogContent(ExistingNodeSources sources, int initialTab, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("addDialog"));
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = ui::makeChild<QTabWidget>(this);
    m_tabs->setObjectName(QStringLiteral("addDialogTabs"));
    m_tabs->setDocumentMode(true);

    auto nodeView = std::make_unique<OutboundFormView>(*node, texts);
    // addTab takes ownership of each page; the plain pointers kept are for validating and saving
    // later.
    m_nodeView = nodeView.get();
    // The editor around the dialog scrolls all three; none scrolls on its own.
    m_tabs->addTab(nodeView.release(), texts.text(QStringLiteral("节点"), QStringLiteral("Node")));
    auto subscriptionForm = std::make_unique<SubscriptionForm>(subscription, texts);
    m_subscriptionForm = subscriptionForm.get();
    m_tabs->addTab(subscriptionForm.release(), texts.text(QStringLiteral("订阅"), QStringLiteral("Subscription")));
    auto chainEditor = std::make_unique<ChainProxyEditor>(std::nullopt, std::move(sources), texts);
    m_chainEditor = chainEditor.get();
    m_tabs->addTab(chainEditor.release(), texts.text(QStringLiteral("链式代理"), QStringLiteral("Chain Proxy")));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { sizeToShownTab(); });
    // The tabs must be added in AddDialogTab's order, since indexes are compared with it. An index
    // out of range is clamped: -1 gives the first tab, 7 the third.
    m_tabs->setCurrentIndex(qBound(0, initialTab, m_tabs->count() - 1));
    layout->addWidget(m_tabs);
    // A page taller than the tab leaves the room below it, not between the tab's rows.
    layout->addStretch(1);
    setLayout(layout.release());
    // Needed even after the connect above: selecting a tab that is already current emits no
    // signal, so opening on the first tab would leave the policies unset.
    sizeToShownTab();
}

bool AddDialogContent::hasHeightForWidth() const { return true; }

// The tab bar's height plus the page's, which is never less than its size hint: a bar of 30 with a
// page of 200 at this width and a hint of 240 gives 270.
int AddDialogContent::heightForWidth(int width) const {
    const QWidget* shown = m_tabs->currentWidget();
    if (!shown) return QWidget::heightForWidth(width);
    const int page = shown->hasHeightForWidth() ? shown->heightForWidth(width) : shown->sizeHint().height();
    return m_tabs->tabBar()->sizeHint().height() + std::max(page, shown->sizeHint().height());
}

void AddDialogContent::sizeToShownTab() {
    // The tabs hidden take no room, so each tab is as tall as its own content.
    for (int i = 0; i < m_tabs->count(); ++i) {
        const auto policy = i == m_tabs->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_tabs->widget(i)->setSizePolicy(policy, policy);
    }
    // The first tab change can come from the constructor, before the layout is set.
    if (layout()) layout()->invalidate();
}

// An empty optional means the checks failed or no tab is current; it is distinct from a result
// holding monostate, which stands for a cancelled dialog.
std::optional<AddDialogResult> AddDialogContent::save(settings::SnackBarQueue& snackBars) {
    switch (m_tabs->currentIndex()) {
    case kNodeTab:
        if (auto row = saveNode()) return AddDialogResult(std::move(*row));
        return std::nullopt;
    case kSubscriptionTab:
        if (auto data = saveSubscription()) return AddDialogResult(std::move(*data));
        return std::nullopt;
    case kChainTab:
        if (auto chain = saveChainFromDialog(*m_chainEditor, snackBars)) return AddDialogResult(std::move(*chain));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<db::OutboundHandler> AddDialogContent::saveNode() {
    if (!m_nodeView->validate()) return std::nullopt;
    x::HandlerConfig config;
    *config.mutable_outbound() = node->buildOutboundConfig();
    return db::newOutboundHandler(std::move(config));
}

// Returns a copy, so the form stays bound to its own data.
std::optional<SubscriptionFormData> AddDialogContent::saveSubscription() {
    if (!m_subscriptionForm->validate()) return std::nullopt;
    return subscription;
}

QCoro::Task<AddDialogResult> showAddDialog(EditorPlace place, ExistingNodeSources sources, int initialTab) {
    auto content = std::make_unique<AddDialogContent>(std::move(sources), initialTab, place.texts);
    // Taken before the content moves into the editor; the save callback reaches the dialog through
    // it while the editor is open.
    AddDialogContent* shown = content.get();
    settings::SnackBarQueue& snackBars = place.snackBars;
    std::optional<AddDialogResult> saved;
    ui::EditorOptions options;
    options.title = place.texts.text(QStringLiteral("添加"), QStringLiteral("Add"));
    options.showSave = true;
    options.maxDialogWidth = 450;
    // The callback writes to `saved` in this coroutine's frame, which stays alive while the
    // co_await below is suspended. Returning false tells the editor that nothing was saved.
    options.onSave = [shown, &snackBars, &saved] {
        saved = shown->save(snackBars);
        return saved.has_value();
    };
    std::unique_ptr<QWidget> editor = std::move(content);
    auto shownEditor =
        ui::showEditor(place.window, place.width, place.pages, std::move(editor), std::move(options), place.texts);
    const bool isSaved = co_await std::move(shownEditor);
    if (!isSaved || !saved) co_return AddDialogResult{};
    co_return AddDialogResult(std::move(*saved));
}

} // namespace nodes
