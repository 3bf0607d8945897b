/*
 * Converts address ranges between stored bytes and text: one function renders a stored range for
 * display, the other checks typed text and rewrites its prefix. Neither keeps state.
 */
#include "CidrText.h"

#include "Validators.h"

#include "x/common/geo/geo.pb.h"

#include <arpa/inet.h>

namespace routing {

QString cidrToText(const x::common::geo::CIDR& cidr) {
    const std::string& ip = cidr.ip();
    const QString prefix = QString::number(cidr.prefix());
    if (ip.size() != 4 && ip.size() != 16) {
        const QByteArray hex = QByteArray::fromRawData(ip.data(), static_cast<qsizetype>(ip.size())).toHex();
        return QStringLiteral("<invalid address: %1>/%2").arg(QString::fromLatin1(hex), prefix);
    }
    const bool v6 = ip.size() == 16;
    char buffer[INET6_ADDRSTRLEN];
    inet_ntop(v6 ? AF_INET6 : AF_INET, ip.data(), buffer, sizeof buffer);
    const QString address = QString::fromLatin1(buffer);
    if (cidr.prefix() == (v6 ? 128u : 32u)) return address;
    return address + u'/' + prefix;
}

std::optional<QString> canonicalCidrText(const QString& text) {
    if (!core::isValidCidr(text)) return std::nullopt;
    const qsizetype slash = text.indexOf(u'/');
    // Both the slash position and the dereference below rely on isValidCidr having accepted the
    // text.
    const auto prefix = core::parseInteger(text.mid(slash + 1));
    return text.left(slash) + u'/' + QString::number(*prefix);
}

} // namespace routing
