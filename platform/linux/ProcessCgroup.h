#pragma once

#include <string>

namespace platform::linux {

// The program's place in the cgroup v2 tree, as the DNS guard and the link launcher see it.
// Programs the client starts (a browser for a link) run in the cgroup "launched" below the
// program's own, so that the guard, which exempts the program's cgroup, can leave them out.

// The cgroup v2 path of a process's cgroup file ("0::/a/b" -> "/a/b"); empty when it has none.
std::string cgroupV2Path(const std::string& cgroupFileText);
// The cgroup v2 path of the process whose cgroup file this is; empty when it cannot be read.
std::string cgroupOfProcess(const std::string& cgroupFile = "/proc/self/cgroup");
// Where programs started by a process of ownCgroup go; empty for the root cgroup, whose
// children are no business of the program.
std::string launchCgroupOf(const std::string& ownCgroup);
// Makes the cgroup under the mount point when it is missing; false when the system refuses
// (the parent belongs to someone else, no cgroup v2 there).
bool ensureCgroup(const std::string& path, const std::string& mountPoint = "/sys/fs/cgroup");

inline constexpr const char* kCgroupMountPoint = "/sys/fs/cgroup";
inline constexpr const char* kLaunchCgroupName = "launched";

} // namespace platform::linux
