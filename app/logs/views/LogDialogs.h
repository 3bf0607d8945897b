#pragma once

#include "LogItems.h"

#include <QDialog>

namespace settings {
class AppLocalizations;
}

namespace logs {

class ConnectionLog;
struct LogPalette;

// Turns what an entry shows into proxy or direct rules: its detail items, each with its add
// button, and Cancel. It stays open after an addition, so several can be added in a row.
class QuickRuleDialog final : public QDialog {
    Q_OBJECT
public:
    QuickRuleDialog(const ConnectionLogEntry& entry, ConnectionLog& log, const settings::AppLocalizations& texts,
                    const LogPalette& palette, QWidget* parent = nullptr);
};

// The dialog of an entry with a problem: its error, its traffic, then its detail items. The
// add buttons are offered unless the core's error says the connection cannot go another way.
class LogEntryDetails final : public QDialog {
    Q_OBJECT
public:
    LogEntryDetails(const ConnectionLogEntry& entry, ConnectionLog& log, const settings::AppLocalizations& texts,
                    const LogPalette& palette, QWidget* parent = nullptr);
    bool offersRules() const { return m_offers; }

private:
    bool m_offers;
};

// The dialog of a rejected connection: why, and what it was. Nothing to add.
class RejectDetails final : public QDialog {
    Q_OBJECT
public:
    RejectDetails(const RejectLogEntry& entry, const settings::AppLocalizations& texts, const LogPalette& palette,
                  QWidget* parent = nullptr);
};

// The core's error for a QUIC connection that no rule can move.
inline constexpr char kUnmovableError[] = "XTLS rejected QUIC";

} // namespace logs
