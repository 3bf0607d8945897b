#pragma once

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

namespace platform::linux {

// Turns SIGTERM into a signal of the event loop: the handler only writes a byte into a pipe,
// and the loop reads it, so everything after runs as ordinary code. One object at a time; the
// previous handler comes back when it goes. Throws AppError when the pipe or handler cannot be made.
class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    void drain();

    int m_readFd = -1;
    int m_writeFd = -1;
    struct sigaction m_previous {};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform::linux
