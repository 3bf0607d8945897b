/*
 * Reads a process's cgroup v2 path out of its cgroup file, derives the path of a child cgroup for
 * started programs, and makes that directory under the mount point. An empty string means "none"
 * all the way through: launchCgroupOf answers it with another empty string, and ensureCgroup with
 * false.
 */
#include "linux/ProcessCgroup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace platform::linux {

std::string cgroupV2Path(const std::string& cgroupFileText) {
    std::istringstream lines(cgroupFileText);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("0::", 0) == 0) return line.substr(3);
    return {};
}

std::string cgroupOfProcess(const std::string& cgroupFile) {
    std::ifstream file(cgroupFile);
    if (!file) return {};
    std::stringstream text;
    text << file.rdbuf();
    return cgroupV2Path(text.str());
}

std::string launchCgroupOf(const std::string& ownCgroup) {
    if (ownCgroup.empty() || ownCgroup == "/" || ownCgroup.front() != '/') return {};
    std::string path = ownCgroup;
    // "/a/b" becomes "/a/b/launched"; a slash already at the end is not doubled.
    if (path.back() != '/') path += '/';
    return path + kLaunchCgroupName;
}

bool ensureCgroup(const std::string& path, const std::string& mountPoint) {
    if (path.empty()) return false;
    const std::string directory = mountPoint + path;
    const bool made = ::mkdir(directory.c_str(), 0755) == 0;
    // A directory that already exists goes on to the check below; made stays false for it, so it
    // is not removed.
    if (!made && errno != EEXIST) return false;
    // A cgroup directory always holds its process list; a plain folder (no cgroup v2 mounted
    // there) does not, and one made here goes again.
    struct stat procs {};
    if (::stat((directory + "/cgroup.procs").c_str(), &procs) == 0) return true;
    if (made) ::rmdir(directory.c_str());
    return false;
}

} // namespace platform::linux
