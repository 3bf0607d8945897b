/*
 * Shows one server's monitor state as a stack of four pages: connecting, gauges with rates, a
 * blank page, and a failure with a retry button. States reach render() through a subscription to
 * the controller; it fills the labels and then switches the page. A retry click goes to the
 * controller, and the page changes when a new state arrives. Language changes go through
 * retranslate(), which rewrites the fixed words and builds the failure line again from the stored
 * raw failure.
 */
#include "ServerStatusCard.h"

#include "HostKeyMismatch.h"
#include "ServerGauge.h"
#include "ServerMonitorController.h"
#include "ServerStatusFigures.h"
#include "ServerViewIcons.h"

#include "Card.h"
#include "MakeChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace servers {
namespace {

// The values are positions in m_pages, so they must follow the order of the addWidget() calls in
// the constructor: connecting 0, gauges 1, empty 2, failed 3.
enum PageIndex { kConnecting, kGauges, kEmpty, kFailed };
constexpr int kConnectingHeight = 52;
constexpr int kRateIconSize = 16;

QLabel* rateIcon(QWidget* parent, const QString& name, const QColor& color) {
    auto* icon = ui::makePlainLabel(parent);
    icon->setPixmap(serverViewPixmap(name, color, kRateIconSize));
    return icon;
}

QHBoxLayout* rateRow(QLabel* icon, QLabel* text) {
    // The layout has no parent yet; the caller's addLayout() hands it to the outer layout, which
    // then owns it.
    auto* row = std::make_unique<QHBoxLayout>().release();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(icon);
    row->addStretch(1);
    row->addWidget(text);
    return row;
}

} // namespace

// The controller is kept by reference and must outlive the card.
ServerStatusCard::ServerStatusCard(ServerMonitorController& controller, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : QWidget(parent), m_controller(controller), m_texts(texts) {
    auto* layout = ui::makeChild<QVBoxLayout>(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = ui::makeChild<QStackedWidget>(this);
    layout->addWidget(m_pages);

    m_connecting = ui::makePlainLabel(m_pages, QStringLiteral("serverStatusConnecting"));
    m_connecting->setAlignment(Qt::AlignCenter);
    m_connecting->setFixedHeight(kConnectingHeight);
    m_pages->addWidget(m_connecting);

    auto* gauges = ui::makeChild<QWidget>(m_pages);
    buildGauges(gauges);
    m_pages->addWidget(gauges);
    // The blank page holds index 2; without it the failure page would move there and kFailed would
    // point past the end.
    m_pages->addWidget(ui::makeChild<QWidget>(m_pages));

    auto* failed = ui::makeChild<QWidget>(m_pages);
    auto* failedColumn = ui::makeChild<QVBoxLayout>(failed);
    m_failed = ui::makePlainLabel(failed, QStringLiteral("serverStatusFailed"));
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->setWordWrap(true);
    m_retry = ui::makeChild<QPushButton>(failed);
    m_retry->setObjectName(QStringLiteral("serverStatusRetry"));
    m_retry->setFlat(true);
    failedColumn->addStretch(1);
    failedColumn->addWidget(m_failed);
    failedColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    m_pages->addWidget(failed);

    connect(m_retry, &QPushButton::clicked, this, [this] { m_controller.handle(RetryServerMonitor{}); });
    // Writes to the gauges, the failure label and the retry button, so it runs after they are
    // built.
    retranslate(texts);
    m_states = controller.states().subscribe([this](const ServerMonitorState& state) { render(state); });
    // Draws the state the controller holds now, so the card does not wait for the next change.
    render(controller.state());
}

// Creates the gauges in the order CPU, memory, storage; retranslate() and render() address them by
// that index.
void ServerStatusCard::buildGauges(QWidget* page) {
    auto* row = ui::makeChild<QHBoxLayout>(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each radius pairs with the gap that follows its gauge; the last gap parts the third gauge
    // from the rate column.
    const int radii[] = {24, 24, 25};
    const int gaps[] = {15, 15, 14};
    for (int i = 0; i < 3; ++i) {
        auto* gauge = ui::makeChild<ServerGauge>(page, radii[i]);
        m_gauges.push_back(gauge);
        row->addWidget(gauge, 0, Qt::AlignTop);
        row->addSpacing(gaps[i]);
    }
    auto* rates = std::make_unique<QVBoxLayout>().release();
    rates->setContentsMargins(0, 2, 0, 0);
    rates->setSpacing(8);
    m_outIcon = rateIcon(page, QStringLiteral("arrow_up"), QColor(0x1E, 0x88, 0xE5));
    m_inIcon = rateIcon(page, QStringLiteral("arrow_down"), QColor(0xEC, 0x40, 0x7A));
    m_outRate = ui::makePlainLabel(page, QStringLiteral("serverOutRate"));
    m_inRate = ui::makePlainLabel(page, QStringLiteral("serverInRate"));
    for (QLabel* rate : {m_outRate, m_inRate}) {
        rate->setWordWrap(false);
        // The column beside the gauges is narrow in a card 290 wide.
        QFont small = rate->font();
        // Scaled from the label's own font: 10 points become 8.5.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        rate->setFont(small);
    }
    rates->addLayout(rateRow(m_outIcon, m_outRate));
    rates->addLayout(rateRow(m_inIcon, m_inRate));
    rates->addStretch(1);
    row->addLayout(rates, 1);
}

void ServerStatusCard::retranslate(const settings::AppLocalizations& texts) {
    // Stored first, since showFailure() reads m_texts and not the argument.
    m_texts = texts;
    m_connecting->setText(texts.text(QStringLiteral("连接中"), QStringLiteral("Connecting")));
    showFailure();
    m_retry->setText(texts.text(QStringLiteral("重试"), QStringLiteral("Retry")));
    m_gauges[0]->setLabel(QStringLiteral("CPU"));
    m_gauges[1]->setLabel(texts.text(QStringLiteral("内存"), QStringLiteral("Memory")));
    m_gauges[2]->setLabel(texts.text(QStringLiteral("空间"), QStringLiteral("Storage")));
}

void ServerStatusCard::render(const ServerMonitorState& state) {
    if (std::holds_alternative<ServerMonitorConnecting>(state)) {
        m_pages->setCurrentIndex(kConnecting);
        return;
    }
    if (const auto* failed = std::get_if<ServerMonitorFailed>(&state)) {
        // The raw text is kept so that a later language change can word the same failure again.
        m_failure = failed->text;
        showFailure();
        m_pages->setCurrentIndex(kFailed);
        return;
    }
    // The other two alternatives have returned above; std::get throws std::bad_variant_access if a
    // new kind of state gets here.
    const auto& sample = std::get<ServerMonitorData>(state).sample;
    // Zero total memory is taken as a sample without figures: the blank page shows, and the gauges
    // keep their old values behind it.
    if (sample.totalmemory() == 0) {
        m_pages->setCurrentIndex(kEmpty);
        return;
    }
    const ServerStatusFigures figures = statusFigures(sample);
    m_gauges[0]->setFigure(figures.cpu);
    m_gauges[1]->setFigure(figures.memory);
    m_gauges[2]->setFigure(figures.storage);
    m_outRate->setText(formatByteRate(sample.netoutspeed()) + QStringLiteral("/s"));
    m_inRate->setText(formatByteRate(sample.netinspeed()) + QStringLiteral("/s"));
    m_pages->setCurrentIndex(kGauges);
}

ServerStatusCard::Shown ServerStatusCard::shown() const {
    switch (m_pages->currentIndex()) {
    case kGauges: return Shown::gauges;
    case kEmpty: return Shown::empty;
    case kFailed: return Shown::failed;
    // Covers kConnecting, and also the index -1 of a stack without pages.
    default: return Shown::connecting;
    }
}

// Words the stored failure in the current language. The first matching test wins, so their order
// decides which line a failure gets.
void ServerStatusCard::showFailure() {
    // A changed host key is worth its words; a server that took the login but whose status could
    // not be read was reached, and one that refused the login was reached too; other failures
    // keep the card's short line.
    if (hostKeyMismatchOf(m_failure))
        m_failedText = serverErrorText(m_failure, m_texts);
    else if (isServerReachedFailure(m_failure))
        m_failedText = m_texts.text(QStringLiteral("无法读取服务器状态"), QStringLiteral("Cannot read the server's status"));
    else if (isLoginRefusedFailure(m_failure))
        m_failedText = m_texts.text(QStringLiteral("服务器拒绝了登录"), QStringLiteral("The server refused the login"));
    else
        m_failedText = m_texts.text(QStringLiteral("连接失败"), QStringLiteral("Failed to connect"));
    // The fingerprints are long unbroken words: they wrap inside the card rather than past it.
    m_failed->setText(ui::breakableText(m_failedText));
}

// Returns the stored wording and not the label's text, which has passed through breakableText()
// and may differ.
QString ServerStatusCard::failedText() const { return m_failedText; }

QString ServerStatusCard::outRateText() const { return m_outRate->text(); }
QString ServerStatusCard::inRateText() const { return m_inRate->text(); }

} // namespace servers
