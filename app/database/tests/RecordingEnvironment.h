#pragma once

#include "DatabaseEnvironment.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace db::testing {

// An environment that records what the database logs, reports, shows and waits for.
class RecordingEnvironment {
public:
    explicit RecordingEnvironment(QString directory);

    DatabaseEnvironment environment();

    QStringList logs() const;        // "debug <text>" or "error <text>: <error>"
    QStringList reports() const;     // "<tag>: <error>"
    QStringList snackBars() const;
    QStringList failures() const;     // "<zh lead> | <en lead> | <reason>"
    std::vector<int> sleeps() const;  // milliseconds
    int count(const QStringList& lines, const QString& needle) const;

    void setLanguage(std::optional<UiLanguage> language);

private:
    struct State {
        mutable std::mutex mutex;
        QStringList logs;
        QStringList reports;
        QStringList snackBars;
        QStringList failures;
        std::vector<int> sleeps;
        std::optional<UiLanguage> language = UiLanguage::English;
    };
    QString m_directory;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace db::testing
