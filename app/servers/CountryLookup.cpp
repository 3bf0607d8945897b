/*
 * Finds the country of a server address in two awaited steps: a domain name is resolved to an
 * address, then the GeoIP lookup is asked about it. Both steps are passed in as functions, and a
 * failure in either one ends as an empty result.
 */
#include "CountryLookup.h"

#include "AppError.h"
#include "Log.h"
#include "SharedPromise.h"
#include "Validators.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>

namespace servers {
namespace {

// The first address the system resolver gives, or the name itself when it gives none.
QCoro::Task<QString> firstAddress(QString name) {
    engine::SharedPromise<QString> result;
    // Declared after the promise, so it is destroyed first; that drops the callback before the
    // reference it holds goes stale.
    QObject context;  // a lookup still running when this ends reports to no one
    QHostInfo::lookupHost(name, &context, [&result, name](const QHostInfo& info) {
        const QList<QHostAddress> addresses = info.addresses();
        result.setValue(addresses.isEmpty() ? name : addresses.first().toString());
    });
    co_return co_await result.wait();
}

QCoro::Task<std::optional<QString>> lookup(QString address, GeoIpLookup lookupGeoIp, NameResolver resolve) {
    // A literal IP address skips resolution and is sent as it is.
    if (core::isValidDomain(address)) address = co_await resolve(address);
    x::api::GeoIPRequest request;
    request.add_ips(address.toStdString());
    const x::api::GeoIPResponse response = co_await lookupGeoIp(std::move(request));
    if (response.countries_size() == 0) co_return std::nullopt;
    co_return QString::fromStdString(response.countries(0));
}

} // namespace

NameResolver systemResolver() { return firstAddress; }

QCoro::Task<std::optional<QString>> getCountryCode(QString address, GeoIpLookup lookupGeoIp, NameResolver resolve) {
    std::optional<QString> failure;
    try {
        // Awaiting inside the try block is what lets exceptions from the lookup be caught here.
        co_return co_await lookup(std::move(address), std::move(lookupGeoIp), std::move(resolve));
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logDebug(QStringLiteral("getCountryCode error: ") + *failure);
    co_return std::nullopt;
}

} // namespace servers
