// A second start of the program for the single-instance test: instance-helper <socket> [args...]
// Exits 0 after handing over, 3 when it became the running instance, 4 when the hand-over failed,
// 6 when the link was too long to hand over, 7 when --quit found no running instance.
// With --hold as the first argument a running instance says "ready", then "link <text>" for each
// link handed to it, and stays until killed. --starve does the same, but after "ready" it takes
// every file descriptor it may open and says "starved"; a line on its input frees them ("freed").
#include "DeepLinkSource.h"
#include "InstanceGate.h"

#include "linux/LocalSocketSingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Duplicates of standard error until the process may open no more, closed when it goes.
class DescriptorHog {
public:
    DescriptorHog() {
        // A low limit keeps the number of duplicates small.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 64);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        for (int fd = ::dup(STDERR_FILENO); fd >= 0; fd = ::dup(STDERR_FILENO)) m_fds.push_back(fd);
    }
    ~DescriptorHog() { release(); }
    DescriptorHog(const DescriptorHog&) = delete;
    DescriptorHog& operator=(const DescriptorHog&) = delete;

    void release() {
        for (const int fd : m_fds) ::close(fd);
        m_fds.clear();
    }

private:
    std::vector<int> m_fds;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    platform::linux::LocalSocketSingleInstance instance(args[1]);
    shell::DeepLinkSource links;
    shell::InstanceGate gate(instance, links, [] {});
    const bool starve = args.value(2) == QLatin1String("--starve");
    const bool hold = starve || args.value(2) == QLatin1String("--hold");
    switch (gate.start(args.mid(2))) {
    case shell::InstanceStart::handedOver: return 0;
    case shell::InstanceStart::runAsFirst: {
        if (!hold) return 3;
        auto printed = links.listen([](QString link) -> QCoro::Task<> {
            say(QStringLiteral("link ") + link);
            co_return;
        });
        say(QStringLiteral("ready"));
        if (!starve) return app.exec();
        // Made before the descriptors run out; it needs none of its own.
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        DescriptorHog hog;
        QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
            char line[64];
            if (::read(STDIN_FILENO, line, sizeof line) <= 0) input.setEnabled(false);
            hog.release();
            say(QStringLiteral("freed"));
        });
        say(QStringLiteral("starved"));
        return app.exec();
    }
    case shell::InstanceStart::handOverFailed: return 4;
    case shell::InstanceStart::linkTooLong: return 6;
    case shell::InstanceStart::nothingToQuit: return 7;
    }
    return 5;
}
