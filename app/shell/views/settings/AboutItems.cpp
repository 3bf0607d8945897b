#include "AboutItems.h"

#include "AboutVersionLine.h"
#include "MakeChild.h"
#include "NearestNavigator.h"
#include "ProductLinks.h"
#include "SettingsIcons.h"
#include "UrlLauncher.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

void rateApp(platform::UrlLauncher& urls, const QWidget& from) { openLink(urls, productLinks().website, from); }

namespace {
QToolButton* makeTextButton(QWidget* parent, const QString& objectName) {
    auto* button = ui::makeChild<QToolButton>(parent);
    button->setObjectName(objectName);
    button->setProperty("flat", true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

AboutItems::AboutItems(platform::UrlLauncher& urls, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_urls(urls) {
    setObjectName(QStringLiteral("aboutItems"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    column->addSpacing(5);
    m_website = makeTextButton(this, QStringLiteral("aboutWebsite"));
    connect(m_website, &QToolButton::clicked, this, [this] { openLink(m_urls, productLinks().website, *this); });
    column->addWidget(m_website, 0, Qt::AlignLeft);
    column->addSpacing(5);
    m_rate = makeTextButton(this, QStringLiteral("aboutRate"));
    connect(m_rate, &QToolButton::clicked, this, [this] { rateApp(m_urls, *this); });
    column->addWidget(m_rate, 0, Qt::AlignLeft);
    m_version = ui::makeChild<AboutVersionLine>(this, texts);
    column->addWidget(m_version, 0, Qt::AlignLeft);
    setLayout(column.release());
    paintIcons();
    retranslate(texts);
}

void AboutItems::retranslate(const settings::AppLocalizations& texts) {
    m_website->setText(texts.text(QStringLiteral("网站"), QStringLiteral("Website")));
    m_rate->setText(texts.text(QStringLiteral("评价Ombrix"), QStringLiteral("Rate Ombrix")));
    m_version->retranslate(texts);
}

void AboutItems::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintIcons();
}

void AboutItems::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_website->setIcon(settingsIcon(QStringLiteral("website"), ink, 18));
    m_rate->setIcon(settingsIcon(QStringLiteral("rate"), ink, 18));
}

} // namespace shell
