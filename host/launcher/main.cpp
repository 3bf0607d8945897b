// The program as the user starts it: it runs the client, beside it, with the allocator settings
// the client is built for. Those are read only as a process starts, so this sets them and
// becomes the client by exec: one process, the same id, signals and output.

#include "LaunchEnvironment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

int main(int, char** argv) {
    using namespace host::launch;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "Cannot find the program's folder: %s\n", error.message().c_str());
        return 127;
    }
    const std::string client = (self.parent_path() / kClientFileName).string();
    const char* value = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string_view> callers = value ? std::optional<std::string_view>(value) : std::nullopt;
    const std::string saved = savedTunables(callers);
    const std::string tunables = clientTunables(callers);
    if (setenv(kSavedTunablesVariable, saved.c_str(), 1) != 0 || setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) {
        std::fprintf(stderr, "Cannot set the client's environment: %s\n", std::strerror(errno));
        return 127;
    }
    execv(client.c_str(), argv);
    std::fprintf(stderr, "Cannot start %s: %s\n", client.c_str(), std::strerror(errno));
    return 127;
}
