#pragma once

#include "DnsGuard.h"

#include <QStringList>

#include <optional>

namespace platform::fakes {

// Records "disableDNS(<index>)" and "undoDisableDNS"; failNext makes the next call throw a
// ChannelError with failCode.
class RecordingDnsGuard final : public DnsGuard {
public:
    QCoro::Task<> disableDns(qint64 interfaceIndex) override;
    QCoro::Task<> undoDisableDns() override;

    QStringList calls;
    std::optional<qint64> blockedOutside;  // the interface of the block in place
    bool failNext = false;
    QString failCode = QStringLiteral("FwpmFilterAdd0");
};

} // namespace platform::fakes
