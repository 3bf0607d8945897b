/*
 * Builds the log page and connects it in a loop: the widgets' signals become controller events,
 * the controller publishes a new state, and render writes that state back into the widgets. States
 * only start a short timer, so a burst of them ends in one render of the latest. Look and data are
 * kept apart: rebuildLook sets texts, badges and icons, render sets what depends on the state.
 * Both edit the one RowContext held by the list, each leaving the other's fields as they are.
 */
#include "ConnectionLogPage.h"

#include "ConnectionLogList.h"
#include "ConnectionLogModel.h"
#include "LogDialogs.h"
#include "LogFilterBar.h"
#include "LogIcons.h"

#include "ConnectionLog.h"
#include "ConnectionLogFilter.h"

#include "Card.h"
#include "MakeChild.h"
#include "ToggleSwitch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace logs {
namespace {

// About one frame at 60 Hz.
constexpr std::chrono::milliseconds kFrame{16};

} // namespace

ConnectionLogPage::ConnectionLogPage(ConnectionLog& log, const settings::AppLocalizations& texts, QWidget* parent)
    : Page(parent), m_log(log), m_texts(texts) {
    setObjectName(QStringLiteral("connectionLogPage"));
    ConnectionLogController& controller = log.controller();
    // The switch and the filters keep to 600 in the middle of a wider page; the list below them
    // takes the page's whole width, so a wide window shows more of each row.
    auto* content = ui::makeChild<QWidget>(this);
    content->setObjectName(QStringLiteral("logPanel"));
    content->setMaximumWidth(kPanelWidth);

    auto panel = std::make_unique<QVBoxLayout>();
    panel->setContentsMargins(12, 12, 12, 0);
    panel->setSpacing(10);

    auto switchRow = std::make_unique<QHBoxLayout>();
    switchRow->addStretch(1);
    m_title = ui::makeChild<QLabel>(content);
    m_title->setObjectName(QStringLiteral("logTitle"));
    m_title->setProperty("cardTitle", true);
    m_switch = ui::makeChild<ui::ToggleSwitch>(content);
    m_switch->setObjectName(QStringLiteral("logSwitch"));
    switchRow->addWidget(m_title);
    switchRow->addSpacing(12);
    switchRow->addWidget(m_switch);
    switchRow->addStretch(1);
    panel->addLayout(switchRow.release());  // owned by panel
    // The handlers keep a reference to the controller, so the log has to outlive the page's
    // connections.
    connect(m_switch, &ui::ToggleSwitch::toggledByUser, this,
            [&controller](bool on) { controller.add(LogEnabledChanged{on}); });

    m_filterBar = ui::makeChild<LogFilterBar>(content, controller.state().filter.searchText);
    panel->addWidget(m_filterBar);
    connect(m_filterBar, &LogFilterBar::searchChanged, this,
            [&controller](const QString& text) { controller.add(LogSearchChanged{text}); });
    connect(m_filterBar, &LogFilterBar::showDirectToggled, this, [&controller] { controller.add(ShowDirectToggled{}); });
    connect(m_filterBar, &LogFilterBar::showProxyToggled, this, [&controller] { controller.add(ShowProxyToggled{}); });
    connect(m_filterBar, &LogFilterBar::showRejectToggled, this, [&controller] { controller.add(ShowRejectToggled{}); });
    connect(m_filterBar, &LogFilterBar::problemsOnlyToggled, this,
            [&controller] { controller.add(ProblemsOnlyToggled{}); });
    connect(m_filterBar, &LogFilterBar::showAppChanged, this,
            [&controller](bool show) { controller.add(ShowAppChanged{show}); });
    connect(m_filterBar, &LogFilterBar::showHandlerChanged, this,
            [&controller](bool show) { controller.add(ShowHandlerChanged{show}); });

    // While the log is off the page says what the switch does, as the other empty pages do.
    m_offHint = ui::makeEmptyHint(content, QStringLiteral("logOffHint"));
    m_offHint->hide();
    panel->addWidget(m_offHint);

    // The model gets the lookup as a function and so needs no knowledge of the controller.
    m_model = ui::makeChild<ConnectionLogModel>(
        this, [&controller](QString tag) { return controller.getHandlerName(std::move(tag)); });
    m_list = ui::makeChild<ConnectionLogList>(this, *m_model);
    connect(m_filterBar, &LogFilterBar::scrollToEndRequested, m_list, &ConnectionLogList::animateToEnd);
    connect(m_list, &ConnectionLogList::entryTapped, this, &ConnectionLogPage::openEntry);
    connect(m_list, &ConnectionLogList::rejectTapped, this, &ConnectionLogPage::openReject);

    content->setLayout(panel.release());
    auto centred = std::make_unique<QHBoxLayout>();
    centred->setContentsMargins(0, 0, 0, 0);
    // The panel takes all the width up to its maximum; the two sides share what is left.
    centred->addStretch(1);
    // On a page 1000 wide the panel stops at 600 and each side gets about 200. At 500 the stretch
    // of 10000 against 1 and 1 leaves the sides practically nothing.
    centred->addWidget(content, 10000);
    centred->addStretch(1);
    auto page = std::make_unique<QVBoxLayout>();
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);
    page->addLayout(centred.release());
    auto listRow = std::make_unique<QHBoxLayout>();
    listRow->setContentsMargins(12, 0, 12, 0);
    listRow->addWidget(m_list);
    // The stretch gives the list the height that the panel above does not need.
    page->addLayout(listRow.release(), 1);
    setLayout(page.release());

    m_frame.setSingleShot(true);
    m_frame.setInterval(kFrame);
    connect(&m_frame, &QTimer::timeout, this, &ConnectionLogPage::renderNow);
    // Comes after the filter bar, the model and the list exist, as it uses all three, and before
    // the first render, so that the rows have their badges and texts.
    rebuildLook();
    // A running timer is left alone: restarting it for each state would put the render off for as
    // long as states keep coming closer together than a frame. m_states is the last member, so it
    // is destroyed before m_frame, which this callback uses.
    m_states = controller.states().subscribe([this](const ConnectionLogState&) {
        if (!m_frame.isActive()) m_frame.start();
    });
    renderNow();
}

ConnectionLogPage::~ConnectionLogPage() = default;

void ConnectionLogPage::renderNow() {
    // Drops a pending frame, which would only render the same state again.
    m_frame.stop();
    render(m_log.controller().state());
}

// The order matters at the end: the row context and the model's rows must be in place before
// afterRebuild lays out the list and sets its scroll position.
void ConnectionLogPage::render(const ConnectionLogState& state) {
    m_switch->setOn(state.enabled);
    m_filterBar->setVisible(state.enabled);
    m_list->setVisible(state.enabled);
    m_offHint->setVisible(!state.enabled);
    m_filterBar->applyState(state, m_texts);
    // Starts from the list's current context, so the badges, texts and icon from rebuildLook are
    // kept.
    RowContext context = m_list->rowContext();
    context.showApp = state.showApp;
    context.showHandler = state.showHandler;
    m_list->setRowContext(std::move(context));
    m_model->setState(state);
    m_list->afterRebuild();
}

void ConnectionLogPage::rebuildLook() {
    m_title->setText(m_texts.text(QStringLiteral("日志"), QStringLiteral("Log")));
    m_offHint->setText(m_texts.text(
        QStringLiteral("日志已关闭。打开上方的开关，连接期间经过 Ombrix 的每个连接都会显示在这里。"),
        QStringLiteral("The log is off. Switch it on above to see here every connection that passes through "
                       "Ombrix while you are connected.")));
    // Made first, because the filter bar, the row context and the problem icon below all take
    // their look from it.
    m_badges = LogBadges::make(m_texts, logPalette(palette()));
    m_filterBar->applyLook(*m_badges);
    RowContext context = m_list->rowContext();
    // The context points into this page's members, so the list may use it only while the page
    // lives. Calling this again after m_badges changes sets the pointer anew.
    context.badges = &*m_badges;
    context.texts = &m_texts;
    // Rows ask for names while they are laid out or drawn, so this has to answer at once; nodeName
    // returns the tag until the real name is there.
    context.nodeName = [model = m_model](const ConnectionLogEntry& entry) { return model->nodeName(entry); };
    context.problemIcon = logPixmap(QStringLiteral("problem"), m_badges->palette.errorText, 18);
    m_list->setRowContext(std::move(context));
}

void ConnectionLogPage::retranslate(const settings::AppLocalizations& texts) {
    // The texts must change first, since rebuildLook and the render after it both read m_texts.
    m_texts = texts;
    rebuildLook();
    renderNow();
}

void ConnectionLogPage::changeEvent(QEvent* event) {
    // A new theme gives the badges new colours.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) && m_badges) {
        // The check of m_badges above skips palette events that arrive during construction, before
        // rebuildLook has run and while its widgets may not exist yet.
        rebuildLook();
        renderNow();
    }
    Page::changeEvent(event);
}

void ConnectionLogPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    // By the window's width, as the root's layout goes; narrow until the window has one.
    m_filterBar->setWide(window()->isVisible() && window()->width() >= kWideWindow);
}

void ConnectionLogPage::openEntry(const ConnectionLogEntry& entry) {
    // An entry with a problem opens its details, any other the quick rule dialog. The casts give
    // both branches the one type that the conditional operator needs.
    QDialog* dialog = hasProblem(entry) ? static_cast<QDialog*>(ui::makeChild<LogEntryDetails>(
                                              this, entry, m_log, m_texts, m_badges->palette))
                                        : static_cast<QDialog*>(ui::makeChild<QuickRuleDialog>(
                                              this, entry, m_log, m_texts, m_badges->palette));
    // open() returns at once, so the log goes on being rendered behind the dialog.
    dialog->open();
}

void ConnectionLogPage::openReject(const RejectLogEntry& entry) {
    ui::makeChild<RejectDetails>(this, entry, m_texts, m_badges->palette)->open();
}

} // namespace logs
