#pragma once

#include "Clock.h"
#include "Stream.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace settings {

// A button beside a message's text; pressing it runs `run`.
struct SnackBarAction {
    QString label;
    std::shared_ptr<const std::function<void()>> run;
    bool operator==(const SnackBarAction&) const = default;
};

// Text a message offers to copy: a command to run, or an address to open elsewhere.
struct SnackBarCopy {
    enum class Kind { command, address };
    QString text;
    Kind kind = Kind::command;
    bool operator==(const SnackBarCopy&) const = default;
};

struct SnackBarMessage {
    quint64 id = 0;
    QString text;
    std::chrono::milliseconds duration{0};
    std::optional<SnackBarAction> action{};
    // Set for a notice (showNotice): the notice's key.
    QString noticeKey{};
    // What the host offers to copy.
    std::optional<SnackBarCopy> copy{};
    // After its duration it stays until the user acts on it or dismisses it; a newer message
    // still shows then, and this one comes back after it.
    bool staysUntilDismissed = false;
    // Results of one kind of action ("nodesImport"): a newer one replaces an older one that has
    // not been shown yet, and one shown earlier does not come back after it.
    QString kind{};
    bool operator==(const SnackBarMessage&) const = default;
};

// The short messages of the root view: one is shown at a time for its duration, later ones
// wait in order behind it. A message with an action or a command stays until dismissed. Without a host (the root view is not built yet, or is gone) and
// for an empty text nothing is shown. A notice (a long "working on it" message) lets every
// other message pass: it waits behind them, and a message that comes while it shows is shown
// at once, the notice after it again.
class SnackBarQueue {
public:
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    explicit SnackBarQueue(engine::Clock& clock);
    ~SnackBarQueue();
    SnackBarQueue(const SnackBarQueue&) = delete;
    SnackBarQueue& operator=(const SnackBarQueue&) = delete;

    void attachHost();
    // Drops what is shown and what waits.
    void detachHost();
    bool hasHost() const;

    void showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration = std::nullopt);
    // The same with an action button, staying until used or dismissed; an action without a
    // label is left out, and the message then goes after its duration. kind as in SnackBarMessage.
    void showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration, SnackBarAction action,
                      const QString& kind = {});
    // A message with something to copy (advice with its command, an address that did not
    // open), staying until dismissed.
    void showCopyable(const QString& text, SnackBarCopy copy);
    // Ends the shown message early (the user dismissed it or acted on it); the next waiting one follows.
    void hideCurrent();
    // A notice under a key: nothing new while one of that key is shown or waits.
    void showNotice(const QString& key, const QString& text, std::chrono::milliseconds duration);
    // Takes the notice of that key away, shown or waiting; other messages stay.
    void hideNotice(const QString& key);
    // Drops what is shown and what waits (their words are in the language they were made in).
    void clear();

    std::optional<SnackBarMessage> current() const;
    std::size_t waitingCount() const;
    // What the host shows; a new listener gets the present one first.
    const engine::ReplayStream<std::optional<SnackBarMessage>>& shown() const;

    // Shared with the timer of the shown message, which may outlive the queue.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace settings
