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

// What a watched start reports, once, on its descriptor: the program could not be started
// (value: errno) or it ended (value: its wait status).
struct DetachedOutcome {
    enum Kind : int { notStarted = 1, ended = 2 };
    int kind = 0;
    int value = 0;
};

// The same, and the program's outcome arrives later as one DetachedOutcome on the returned
// descriptor (non-blocking, close-on-exec; the caller closes it), written by a small process of
// the new session that waits for the program. -1, with errno set, when nothing could be started.
int startDetachedWatched(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& cgroupProcsFile);

} // namespace platform::linux
