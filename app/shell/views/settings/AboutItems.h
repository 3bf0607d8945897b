#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QToolButton;

namespace platform {
class UrlLauncher;
}

namespace shell {

class AboutVersionLine;

// What follows the entries of both settings lists: the web site, rating the program, the version.
class AboutItems final : public QWidget {
    Q_OBJECT
public:
    AboutItems(platform::UrlLauncher& urls, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintIcons();

    platform::UrlLauncher& m_urls;
    QToolButton* m_website;
    QToolButton* m_rate;
    AboutVersionLine* m_version;
};

// There is no store to rate the program in on this desktop: rating opens the product's web site.
void rateApp(platform::UrlLauncher& urls, const QWidget& from);

} // namespace shell
