#pragma once

#include <string>
#include <vector>

namespace platform::linux {

// Starts program (a path) with arguments as a process of its own session that the caller never
// waits for. With cgroupProcsFile set, the new process first moves itself into that cgroup
// ("<cgroup>/cgroup.procs"); when the system refuses, it starts where it is. False, with errno
// set, when the program could not be started.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& cgroupProcsFile);

} // namespace platform::linux
