#pragma once

#include <grpcpp/support/status_code_enum.h>

#include <stdexcept>
#include <string>

namespace devcore {

// A failure of an SSH operation with the status the RPC answers. Its text never holds the
// request's credentials.
class SshError : public std::runtime_error {
public:
    SshError(grpc::StatusCode code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    grpc::StatusCode code() const { return m_code; }

private:
    grpc::StatusCode m_code;
};

} // namespace devcore
