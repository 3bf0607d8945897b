#include "AboutVersionLine.h"

#include "AppLocalizations.h"
#include "BuildInfo.h"

namespace shell {

QString aboutVersionText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("版本：%1 (%2)"), QStringLiteral("Version: %1 (%2)"))
        .arg(QString::fromLatin1(kAppVersion), QString::fromLatin1(kAppBuildNumber));
}

AboutVersionLine::AboutVersionLine(const settings::AppLocalizations& texts, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("aboutVersion"));
    setTextFormat(Qt::PlainText);
    setProperty("hint", true);
    retranslate(texts);
}

void AboutVersionLine::retranslate(const settings::AppLocalizations& texts) { setText(aboutVersionText(texts)); }

} // namespace shell
