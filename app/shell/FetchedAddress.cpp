#include "FetchedAddress.h"

#include <QUrl>

namespace shell {

FetchedAddress fetchedAddressOf(const QString& url) {
    const QUrl parsed(url, QUrl::TolerantMode);
    FetchedAddress address;
    address.asciiHost = parsed.host(QUrl::EncodeUnicode);
    // QUrl shows letters only for the top-level domains on its list; the user reads them all.
    address.host = QUrl::fromAce(address.asciiHost.toLatin1(), QUrl::IgnoreIDNWhitelist);
    address.userInfo = parsed.userInfo();
    return address;
}

} // namespace shell
