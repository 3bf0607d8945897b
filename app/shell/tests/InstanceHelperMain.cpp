// A second start of the program for the single-instance test: instance-helper <socket> [args...]
// Exits 0 after handing over, 3 when it became the running instance, 4 when the hand-over failed.
#include "DeepLinkSource.h"
#include "InstanceGate.h"

#include "linux/LocalSocketSingleInstance.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    platform::linux::LocalSocketSingleInstance instance(args[1]);
    shell::DeepLinkSource links;
    shell::InstanceGate gate(instance, links, [] {});
    switch (gate.start(args.mid(2))) {
    case shell::InstanceStart::handedOver: return 0;
    case shell::InstanceStart::runAsFirst: return 3;
    case shell::InstanceStart::handOverFailed: return 4;
    }
    return 5;
}
