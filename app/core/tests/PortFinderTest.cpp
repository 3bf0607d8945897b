#include "PortFinder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace core {
namespace {

bool canListenOn(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       ::listen(fd, 1) == 0;
    ::close(fd);
    return bound;
}

TEST(SystemPortFinder, ProbesDistinctPortsThatAreFreeOnceItReturns) {
    SystemPortFinder finder;
    const std::vector<quint16> ports = finder.findFreePorts(24);
    ASSERT_EQ(ports.size(), 24u);
    EXPECT_EQ(std::set<quint16>(ports.begin(), ports.end()).size(), ports.size());
    for (const quint16 port : ports) {
        EXPECT_NE(port, 0);
        EXPECT_TRUE(canListenOn(port)) << port;
    }
}

TEST(SystemPortFinder, SinglePortIsUsable) {
    SystemPortFinder finder;
    const quint16 port = finder.findFreePort();
    EXPECT_NE(port, 0);
    EXPECT_TRUE(canListenOn(port));
}

} // namespace
} // namespace core
