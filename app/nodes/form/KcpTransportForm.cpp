/*
 * Loads six numbers of a KCP message into editable texts and turns them back through one table of
 * keys, field numbers and accessors. Construction, checking and building each loop over the same
 * rows, so adding a number means extending the table, the enum and the text array together.
 * validate() only reports and changes nothing; build() parses the texts again and writes onto a
 * copy of the initial message.
 */
#include "KcpTransportForm.h"

#include "FormTexts.h"
#include "NumberText.h"

#include "x/handler.pb.h"

namespace nodes {
namespace {

using x::transport::protocols::kcp::KcpConfig;

// A row's index is also its index in m_texts and its Field value, so a row out of order would show
// one number under another's name.
struct KcpNumber {
    const char* key;
    int fieldNumber;
    std::uint32_t (KcpConfig::*get)() const;
    void (KcpConfig::*set)(std::uint32_t);
};

// In the order of KcpTransportForm::Field.
constexpr std::array<KcpNumber, 6> kNumbers{{
    {"mtu", KcpConfig::kMtuFieldNumber, &KcpConfig::mtu, &KcpConfig::set_mtu},
    {"tti", KcpConfig::kTtiFieldNumber, &KcpConfig::tti, &KcpConfig::set_tti},
    {"uplinkCapacity", KcpConfig::kUplinkCapacityFieldNumber, &KcpConfig::uplinkcapacity,
     &KcpConfig::set_uplinkcapacity},
    {"downlinkCapacity", KcpConfig::kDownlinkCapacityFieldNumber, &KcpConfig::downlinkcapacity,
     &KcpConfig::set_downlinkcapacity},
    {"readBuffer", KcpConfig::kReadBufferFieldNumber, &KcpConfig::readbuffer, &KcpConfig::set_readbuffer},
    {"writeBuffer", KcpConfig::kWriteBufferFieldNumber, &KcpConfig::writebuffer, &KcpConfig::set_writebuffer},
}};

} // namespace

KcpTransportForm::KcpTransportForm(const KcpConfig& initial) : m_initial(initial) {
    for (std::size_t i = 0; i < kNumbers.size(); ++i)
        m_texts[i] = numberOrEmpty(std::uint64_t{(initial.*kNumbers[i].get)()});
}

FieldErrors KcpTransportForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
        // An empty text is accepted here because build() writes it as 0.
        if (!m_texts[i].isEmpty() && !uint32FieldValue(m_initial, kNumbers[i].fieldNumber, m_texts[i]))
            errors.add(QString::fromLatin1(kNumbers[i].key), formtexts::notAnInteger(texts));
    }
    return errors;
}

KcpConfig KcpTransportForm::build() const {
    KcpConfig built = m_initial;
    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
        // Empty writes 0, while a refused text leaves the initial number: with 1350 stored, ""
        // gives 0 and "abc" keeps 1350.
        if (m_texts[i].isEmpty()) (built.*kNumbers[i].set)(0);
        else if (const auto value = uint32FieldValue(built, kNumbers[i].fieldNumber, m_texts[i]))
            (built.*kNumbers[i].set)(*value);
    }
    return built;
}

void KcpTransportForm::buildInto(x::TransportConfig& transport) const { *transport.mutable_kcp() = build(); }

} // namespace nodes
