/*
 * Checks the encoded form of the requests that serverActionRequest builds for a restart and a
 * shutdown, both with the SSH settings from server().
 */
#include "ServerActionRequestBuilder.h"

#include <gtest/gtest.h>

namespace core_api {
namespace {

// The port is not SSH's usual 22, so a builder that dropped it and fell back on that would be
// noticed.
x::api::ServerSshConfig server() {
    x::api::ServerSshConfig ssh;
    ssh.set_address("203.0.113.7");
    ssh.set_port(2222);
    return ssh;
}

TEST(ServerActionRequestBuilder, RestartIsSentAsRestart) {
    const auto request = serverActionRequest(x::api::ServerActionRequest::ACTION_RESTART, server());

    x::api::ServerActionRequest decoded;
    // Read back from the encoded bytes, so the checks cover what a receiver would see.
    ASSERT_TRUE(decoded.ParseFromString(request.SerializeAsString()));
    EXPECT_EQ(decoded.action(), x::api::ServerActionRequest::ACTION_RESTART);
    EXPECT_EQ(decoded.sshconfig().address(), "203.0.113.7");
    EXPECT_EQ(decoded.sshconfig().port(), 2222u);
    // action = 1 leads the encoding.
    EXPECT_EQ(request.SerializeAsString().substr(0, 2), std::string("\x08\x01", 2));
}

TEST(ServerActionRequestBuilder, ShutdownIsTheZeroValueOnTheWire) {
    const auto shutdown =
        serverActionRequest(x::api::ServerActionRequest::ACTION_SHUTDOWN, server());
    EXPECT_EQ(shutdown.action(), x::api::ServerActionRequest::ACTION_SHUTDOWN);
    // Shutting down is what a request without an action means, which is why the builder has
    // no default.
    EXPECT_EQ(shutdown.SerializeAsString(), [] {
        // Proto3 leaves a zero enum out of the encoding, so both requests consist of the SSH
        // settings alone and their bytes match.
        x::api::ServerActionRequest unset;
        *unset.mutable_sshconfig() = server();
        return unset.SerializeAsString();
    }());
}

} // namespace
} // namespace core_api
