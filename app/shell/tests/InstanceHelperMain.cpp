// A second start of the program for the single-instance test: instance-helper <socket> [args...]
// Exits 0 after handing over, 3 when it became the running instance, 4 when the hand-over failed.
// With --hold as the first argument a running instance says "ready" and stays until killed.
#include "DeepLinkSource.h"
#include "InstanceGate.h"

#include "linux/LocalSocketSingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    platform::linux::LocalSocketSingleInstance instance(args[1]);
    shell::DeepLinkSource links;
    shell::InstanceGate gate(instance, links, [] {});
    const bool hold = args.value(2) == QLatin1String("--hold");
    switch (gate.start(args.mid(2))) {
    case shell::InstanceStart::handedOver: return 0;
    case shell::InstanceStart::runAsFirst:
        if (!hold) return 3;
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        return app.exec();
    case shell::InstanceStart::handOverFailed: return 4;
    }
    return 5;
}
