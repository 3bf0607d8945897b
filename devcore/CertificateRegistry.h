#pragma once

#include "CertificateFactory.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace devcore {

// The key of every certificate that GenerateTls made: the servers are later handed only the
// certificate, and serve with the key found here.
class CertificateRegistry {
public:
    void remember(const TlsPair& pair);
    std::optional<TlsPair> find(const std::string& certificatePem) const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::string> m_keys;
};

} // namespace devcore
