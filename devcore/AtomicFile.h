#pragma once

#include <string>

namespace devcore {

// Writes a whole file under a temporary name in the same folder and renames it over the target,
// so a reader sees the old file or the new one, never half of one.
// Throws std::system_error with the path on failure; no temporary file is left behind.
class AtomicFile {
public:
    static void write(const std::string& path, const std::string& content);
    static std::string read(const std::string& path);
};

} // namespace devcore
