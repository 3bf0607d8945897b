#include "NetworkAdminRight.h"
#include "RunAllTests.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// The TUN connect with the program's own DNS guard runs in a network namespace of its own, with a
// "phys" link standing for the machine's interface (the development core makes "xtun") and the
// process in a cgroup of its own. Namespaces must be made while the process has one thread, so
// before Qt starts; the outcome reaches the tests as OMBRIX_TUN_LAB ("ready" or why not).
// Started with --hold-tun, the program instead connects in TUN mode in its parent's namespace
// and waits to be killed (TunGuardTest.cpp). Its own path goes to the tests as
// OMBRIX_TUN_PROGRAM, read before the new mount namespace: inside a chroot, /proc/self/exe
// resolves against the host's root once the namespace is made.
namespace {

std::string cgroupOfThisRun() { return "/sys/fs/cgroup/ombrix-tun-guard-test-" + std::to_string(::getpid()); }

std::string makeLab() {
    if (::geteuid() != 0) return "needs root to make a network namespace and a cgroup";
    if (!engine::testing::hasNetworkAdminRight())
        return engine::testing::noNetworkAdminRightReason("the lab's links, the tunnel and the DNS guard");
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return std::string("no namespaces: ") + std::strerror(errno);
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    struct statfs cgroupFs {};
    if ((::statfs("/sys/fs/cgroup", &cgroupFs) != 0 || cgroupFs.f_type != CGROUP2_SUPER_MAGIC) &&
        ::mount("none", "/sys/fs/cgroup", "cgroup2", 0, nullptr) != 0)
        return std::string("no cgroup v2: ") + std::strerror(errno);
    if (::mkdir(cgroupOfThisRun().c_str(), 0755) != 0) return std::string("no cgroup: ") + std::strerror(errno);
    std::ofstream(cgroupOfThisRun() + "/cgroup.procs") << ::getpid() << std::flush;
    if (std::system("ip link set lo up && ip link add phys type veth peer name physpeer && "
                    "ip addr add 192.0.2.1/24 dev phys && ip link set phys up && ip link set physpeer up") != 0)
        return "could not make the phys link";
    return "ready";
}

void removeLab() {
    std::ofstream("/sys/fs/cgroup/cgroup.procs") << ::getpid() << std::flush;
    // The guard makes the cgroup of the programs the client starts below the program's.
    ::rmdir((cgroupOfThisRun() + "/launched").c_str());
    ::rmdir(cgroupOfThisRun().c_str());
}

} // namespace

int holdTunConnection();

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--hold-tun") {
        QStandardPaths::setTestModeEnabled(true);
        QApplication app(argc, argv);
        return holdTunConnection();
    }
    std::error_code noPath;
    ::setenv("OMBRIX_TUN_PROGRAM", std::filesystem::read_symlink("/proc/self/exe", noPath).c_str(), 1);
    const std::string lab = makeLab();
    ::setenv("OMBRIX_TUN_LAB", lab.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = engine::testing::runAllTests();
    }
    if (::access(cgroupOfThisRun().c_str(), F_OK) == 0) removeLab();
    return result;
}
