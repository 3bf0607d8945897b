#include "CoreFixture.h"

#include "AtomicFile.h"

#include <QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace devcore::tests {
namespace {

// The runner is its own process with its own copy of the library, configured by the
// environment variable as a whole-application run would be.
TEST(RunnerTest, ServesTheApiWithTheEnvironmentsControlsUntilTerminated) {
    QTemporaryDir dir;
    const std::string folder = dir.filePath("tls").toStdString();

    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> environment = {"XDEVCORE_CONFIG={\"hasGlobalV6\": true}"};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("XDEVCORE_CONFIG=", 0) != 0) environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = DEVCORE_RUN_PATH;
    std::string library = DEVCORE_LIBRARY_PATH;
    std::vector<char*> argv = {program.data(), library.data(), const_cast<char*>(folder.c_str()),
                               nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    FILE* lines = ::fdopen(output[0], "r");
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    const std::string announced(line);
    const std::string prefix = "x.api.Api on 127.0.0.1:";
    ASSERT_EQ(announced.rfind(prefix, 0), 0u) << announced;
    const auto port = static_cast<std::uint16_t>(std::stoi(announced.substr(prefix.size())));
    EXPECT_GT(port, 0);

    const std::string certificate = AtomicFile::read(folder + "/client.crt");
    auto stub = x::api::Api::NewStub(
        tlsChannel(port, certificate, AtomicFile::read(folder + "/client.key"), certificate));
    x::api::DefaultNICHasGlobalV6Response reply;
    const auto status = stub->DefaultNICHasGlobalV6(callContext().get(), {}, &reply);
    EXPECT_TRUE(status.ok()) << status.error_message();
    EXPECT_TRUE(reply.hasglobalv6()) << "the controls came from XDEVCORE_CONFIG";

    ::kill(pid, SIGTERM);
    int exitStatus = 0;
    ASSERT_EQ(::waitpid(pid, &exitStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
    std::fclose(lines);
}

} // namespace
} // namespace devcore::tests
