#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace platform::linux {

// One gsettings key and its value as GVariant text, as gsettings prints and reads it.
struct GsettingsValue {
    QString schema;
    QString key;
    QString value;
    bool operator==(const GsettingsValue&) const = default;
};

// While the program's proxy is set: the user's setting before it, and what the program wrote.
struct SystemProxyState {
    std::vector<GsettingsValue> previous;
    std::vector<GsettingsValue> own;
    bool operator==(const SystemProxyState&) const = default;
};

// The way back to the user's proxy setting on disk, so that a run that ends without its
// clean-up (killed, crashed, logged out) can be undone by the next start.
class SystemProxyStateFile {
public:
    explicit SystemProxyStateFile(QString path);

    // Replaces the file at once or not at all. Throws AppError with the file's error.
    void write(const SystemProxyState& state) const;
    // Nothing when there is no file. Throws AppError when it cannot be read or is not a state.
    std::optional<SystemProxyState> read() const;
    void remove() const;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace platform::linux
