#pragma once

#include "ServerMonitorState.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace servers {

class ServerGauge;
class ServerMonitorController;

// The live load of one server: "Connecting", the three gauges with the two rates, or "Failed to
// connect" (or why: a host key other than the pinned one) with Retry. It follows the
// controller's states and sends it Retry.
class ServerStatusCard final : public QWidget {
    Q_OBJECT
public:
    ServerStatusCard(ServerMonitorController& controller, const settings::AppLocalizations& texts,
                     QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);

    // For the tests: what is shown now.
    enum class Shown { connecting, gauges, empty, failed };
    Shown shown() const;
    ServerGauge* gauge(int index) const { return m_gauges.at(index); }
    QString outRateText() const;
    QString inRateText() const;
    QPushButton* retryButton() const { return m_retry; }
    QString failedText() const;

private:
    void buildGauges(QWidget* page);
    void render(const ServerMonitorState& state);
    void showFailure();

    ServerMonitorController& m_controller;
    settings::AppLocalizations m_texts;
    QStackedWidget* m_pages;
    QLabel* m_connecting;
    QLabel* m_failed;
    QString m_failure;  // the core's text of the failure shown
    QString m_failedText;  // what the card says of it
    QPushButton* m_retry;
    std::vector<ServerGauge*> m_gauges;
    QLabel* m_outIcon;
    QLabel* m_inIcon;
    QLabel* m_outRate;
    QLabel* m_inRate;
    engine::Subscription m_states;
};

} // namespace servers
