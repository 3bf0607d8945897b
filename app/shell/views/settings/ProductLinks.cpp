/*
 * Keeps the product's addresses in one constant object and derives the policy and terms pages from
 * its web site.
 */
#include "ProductLinks.h"

namespace shell {

namespace {
QUrl pageOf(const QUrl& site, const QString& path) {
    QUrl page = site;
    // Replaces any path the site already has and keeps its scheme and host.
    page.setPath(path);
    return page;
}
} // namespace

QUrl ProductLinks::privacyPolicy() const { return pageOf(website, QStringLiteral("/privacy")); }

QUrl ProductLinks::termsOfService() const { return pageOf(website, QStringLiteral("/terms")); }

const ProductLinks& productLinks() {
    // Filled by position, in the order of the struct's fields; two swapped QUrl values would still
    // compile.
    static const ProductLinks links{
        QUrl(QStringLiteral("https://ombrix.app")),
        QUrl(QStringLiteral("https://x.com/ombrixapp")),
        QUrl(QStringLiteral("https://t.me/ombrixapp")),
        QUrl(QStringLiteral("https://github.com/ombrix/ombrix")),
        QStringLiteral("support@ombrix.app"),
    };
    return links;
}

} // namespace shell
