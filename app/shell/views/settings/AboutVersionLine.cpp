#include "AboutVersionLine.h"

#include "BuildInfo.h"

namespace shell {

QString aboutVersionText() {
    return QStringLiteral("Version: %1 (%2)").arg(QString::fromLatin1(kAppVersion), QString::fromLatin1(kAppBuildNumber));
}

AboutVersionLine::AboutVersionLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("aboutVersion"));
    setTextFormat(Qt::PlainText);
    setProperty("hint", true);
    setText(aboutVersionText());
}

} // namespace shell
