/*
 * Keeps each key under the exact PEM text of its certificate; one mutex guards the map, and
 * lookups return copies that outlive a later clear.
 */
#include "CertificateRegistry.h"

namespace devcore {

void CertificateRegistry::remember(const TlsPair& pair) {
    std::lock_guard lock(m_mutex);
    // Storing the same certificate again replaces its key.
    m_keys[pair.certificatePem] = pair.keyPem;
}

std::optional<TlsPair> CertificateRegistry::find(const std::string& certificatePem) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_keys.find(certificatePem);
    if (it == m_keys.end()) return std::nullopt;
    return TlsPair{it->first, it->second};
}

std::size_t CertificateRegistry::size() const {
    std::lock_guard lock(m_mutex);
    return m_keys.size();
}

void CertificateRegistry::clear() {
    std::lock_guard lock(m_mutex);
    m_keys.clear();
}

} // namespace devcore
