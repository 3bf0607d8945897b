/*
 * Builds a DatabaseEnvironment whose callbacks append to in-memory lists instead of reaching a
 * log, a screen or a clock, so a test can read afterwards what the database did. The callbacks and
 * this object share one State through a shared_ptr, and its mutex guards the lists and the
 * language. Getters return copies, so a snapshot doesn't change when later callbacks run.
 */
#include "RecordingEnvironment.h"

#include <QDir>

namespace db::testing {

RecordingEnvironment::RecordingEnvironment(QString directory) : m_directory(std::move(directory)) {}

DatabaseEnvironment RecordingEnvironment::environment() {
    DatabaseEnvironment env;
    // Capturing the shared_ptr rather than `this` keeps the callbacks valid even if the
    // environment outlives this object.
    auto state = m_state;
    env.logDebug = [state](const QString& m) {
        std::lock_guard lock(state->mutex);
        state->logs << "debug " + m;
    };
    env.logError = [state](const QString& m, const QString& e) {
        std::lock_guard lock(state->mutex);
        state->logs << "error " + m + ": " + e;
    };
    env.reportError = [state](const QString& tag, const QString& e) {
        std::lock_guard lock(state->mutex);
        state->reports << tag + ": " + e;
    };
    // Read at call time, so setLanguage also reaches environments handed out earlier.
    env.uiLanguage = [state] {
        std::lock_guard lock(state->mutex);
        return state->language;
    };
    env.showSnackBar = [state](const QString& text) {
        std::lock_guard lock(state->mutex);
        state->snackBars << text;
    };
    env.showFailure = [state](const QString& zh, const QString& en, const QString& reason) {
        std::lock_guard lock(state->mutex);
        state->failures << zh + " | " + en + " | " + reason;
    };
    const QString dir = m_directory;
    env.cacheDirectory = [dir] { return dir; };
    env.geositeSimplifiedPath = [dir] { return QDir(dir).filePath("geosite_simplified.dat"); };
    env.geoIpSimplifiedPath = [dir] { return QDir(dir).filePath("geoip_simplified.dat"); };
    // Returns at once: a wait of 250 ms only adds 250 to the list.
    env.sleep = [state](std::chrono::milliseconds d) {
        std::lock_guard lock(state->mutex);
        state->sleeps.push_back(static_cast<int>(d.count()));
    };
    return env;
}

void RecordingEnvironment::setLanguage(std::optional<UiLanguage> language) {
    std::lock_guard lock(m_state->mutex);
    m_state->language = language;
}

QStringList RecordingEnvironment::logs() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->logs;
}
QStringList RecordingEnvironment::reports() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->reports;
}
QStringList RecordingEnvironment::snackBars() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->snackBars;
}
QStringList RecordingEnvironment::failures() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->failures;
}
std::vector<int> RecordingEnvironment::sleeps() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->sleeps;
}
// Counts matching lines, not occurrences: a line holding the needle twice adds one. It takes no
// lock because it works on the list passed in.
int RecordingEnvironment::count(const QStringList& lines, const QString& needle) const {
    int n = 0;
    for (const auto& line : lines)
        if (line.contains(needle)) ++n;
    return n;
}

} // namespace db::testing
