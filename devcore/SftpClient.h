#pragma once

#include <memory>
#include <string>

struct sftp_session_struct;

namespace devcore {

class SshSession;

// Files on the server through SFTP over a logged-in session: paths travel as paths, never
// through a shell. Throws SshError.
class SftpClient {
public:
    explicit SftpClient(SshSession& session);
    ~SftpClient();
    SftpClient(const SftpClient&) = delete;
    SftpClient& operator=(const SftpClient&) = delete;

    // The login user's home folder, as the server resolves ".".
    std::string homeFolder();
    // Makes the folder and every missing one above it.
    void makeFolders(const std::string& path);
    // Replaces the file's content; a new file is readable by its owner only.
    void writeFile(const std::string& path, const std::string& content);

private:
    struct Free {
        void operator()(sftp_session_struct* sftp) const;
    };
    [[noreturn]] void fail(const std::string& what, const std::string& path) const;

    std::unique_ptr<sftp_session_struct, Free> m_sftp;
};

// An absolute path with no "..", no empty name at its end and no NUL: a path that names
// exactly the file it seems to.
bool isPlainAbsolutePath(const std::string& path);

} // namespace devcore
