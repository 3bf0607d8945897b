/*
 * Runs SFTP requests over an SshSession that is already logged in and turns their failures into
 * SshError with a gRPC status. The constructor opens and starts the SFTP session in m_sftp, which
 * the other methods share and the destructor frees, so the SshSession must outlive this object.
 * writeFile does not create parent folders: a caller that needs them calls makeFolders first.
 */
#include "SftpClient.h"

#include "SshError.h"
#include "SshSession.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>

#include <algorithm>
#include <sstream>

namespace devcore {
namespace {

using grpc::StatusCode;

struct FreeSftpAttributes {
    void operator()(sftp_attributes attributes) const { sftp_attributes_free(attributes); }
};
struct CloseSftpFile {
    void operator()(sftp_file file) const { sftp_close(file); }
};
struct FreeSftpText {
    void operator()(char* text) const { ssh_string_free_char(text); }
};

constexpr std::size_t kChunk = 16 * 1024;

} // namespace

// "/" itself is refused, as it ends in a slash. Only a whole part equal to ".." counts, so
// "/a/../b" fails while "/a..b" passes.
bool isPlainAbsolutePath(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.back() == '/') return false;
    // The path later travels as a C string, which would end at the NUL and name another file.
    if (path.find('\0') != std::string::npos) return false;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") return false;
    return true;
}

void SftpClient::Free::operator()(sftp_session_struct* sftp) const { sftp_free(sftp); }

SftpClient::SftpClient(SshSession& session) : m_sftp(sftp_new(session.handle())) {
    // fail cannot be used here, because it reads the error code from m_sftp.
    if (!m_sftp) throw SshError(StatusCode::UNAVAILABLE, "cannot open SFTP on the server");
    if (sftp_init(m_sftp.get()) != SSH_OK) fail("cannot start SFTP on the server", {});
}

SftpClient::~SftpClient() = default;

// Reads the code of the latest request, so call it before making another one on m_sftp.
void SftpClient::fail(const std::string& what, const std::string& path) const {
    const int code = sftp_get_error(m_sftp.get());
    std::string text = what;
    if (!path.empty()) text += " " + path;
    switch (code) {
    case SSH_FX_PERMISSION_DENIED: throw SshError(StatusCode::PERMISSION_DENIED, text + ": permission denied");
    case SSH_FX_NO_SUCH_FILE: throw SshError(StatusCode::NOT_FOUND, text + ": no such file");
    default: throw SshError(StatusCode::UNAVAILABLE, text + " (SFTP error " + std::to_string(code) + ")");
    }
}

std::string SftpClient::homeFolder() {
    const std::unique_ptr<char, FreeSftpText> home(sftp_canonicalize_path(m_sftp.get(), "."));
    if (!home) fail("cannot find the home folder", {});
    return home.get();
}

// For "/a/b" it checks "/a" and then "/a/b". Doubled slashes are skipped, and a path without a
// leading slash is taken from the root.
void SftpClient::makeFolders(const std::string& path) {
    std::string current;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty()) continue;
        current += "/" + part;
        const std::unique_ptr<sftp_attributes_struct, FreeSftpAttributes> found(sftp_stat(m_sftp.get(), current.c_str()));
        if (found) {
            if (found->type != SSH_FILEXFER_TYPE_DIRECTORY)
                throw SshError(StatusCode::FAILED_PRECONDITION, current + " is not a folder");
            continue;
        }
        // A folder that someone else makes between the stat and this call counts as made.
        if (sftp_mkdir(m_sftp.get(), current.c_str(), 0755) != SSH_OK &&
            sftp_get_error(m_sftp.get()) != SSH_FX_FILE_ALREADY_EXISTS)
            fail("cannot make the folder", current);
    }
}

void SftpClient::writeFile(const std::string& path, const std::string& content) {
    // The mode applies to a new file; an existing one is emptied and keeps its own.
    const std::unique_ptr<sftp_file_struct, CloseSftpFile> file(
        sftp_open(m_sftp.get(), path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    if (!file) fail("cannot write", path);
    std::size_t written = 0;
    while (written < content.size()) {
        const std::size_t size = std::min(kChunk, content.size() - written);
        const ssize_t n = sftp_write(file.get(), content.data() + written, size);
        // Zero counts as failure too, or the loop would never advance.
        if (n <= 0) fail("cannot write", path);
        written += static_cast<std::size_t>(n);
    }
}

} // namespace devcore
