#pragma once

#include <QString>
#include <QUrl>

namespace shell {

// The product's own addresses: the pages that open them and the account pages read them here.
struct ProductLinks {
    QUrl website;
    QUrl socialProfile;   // the maker's profile on X
    QUrl chatGroup;       // the maker's Telegram group
    QUrl sourceRepository;
    QString supportEmail;

    QUrl privacyPolicy() const;    // the web site's /privacy
    QUrl termsOfService() const;   // the web site's /terms
};

const ProductLinks& productLinks();

} // namespace shell
