#pragma once

#include "ConnectionLogState.h"
#include "LogBadges.h"

#include "Page.h"
#include "Subscription.h"

#include <QTimer>

#include <optional>

class QLabel;

namespace ui {
class ToggleSwitch;
}

namespace logs {

class ConnectionLog;
class ConnectionLogList;
class ConnectionLogModel;
class LogFilterBar;

// The connection log at "/log": the log switch and, while the log is on, the filter bar and the
// live list, inside a centred panel at most 600 wide. The page holds no log data: it renders the
// controller's state, at most once a frame, and turns clicks into the controller's events.
class ConnectionLogPage final : public ui::Page {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 600;
    static constexpr int kWideWindow = 600;

    ConnectionLogPage(ConnectionLog& log, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~ConnectionLogPage() override;

    void retranslate(const settings::AppLocalizations& texts) override;

    ui::ToggleSwitch* logSwitch() const { return m_switch; }
    LogFilterBar* filterBar() const { return m_filterBar; }
    ConnectionLogList* list() const { return m_list; }
    // Renders the latest state now instead of at the next frame.
    void renderNow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render(const ConnectionLogState& state);
    void rebuildLook();
    void openEntry(const ConnectionLogEntry& entry);
    void openReject(const RejectLogEntry& entry);

    ConnectionLog& m_log;
    settings::AppLocalizations m_texts;
    std::optional<LogBadges> m_badges;
    QLabel* m_title;
    QLabel* m_offHint;
    ui::ToggleSwitch* m_switch;
    LogFilterBar* m_filterBar;
    ConnectionLogModel* m_model;
    ConnectionLogList* m_list;
    QTimer m_frame;  // one render per frame, however many states came
    engine::Subscription m_states;
};

} // namespace logs
