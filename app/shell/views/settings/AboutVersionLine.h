#pragma once

#include <QLabel>

namespace settings {
class AppLocalizations;
}

namespace shell {

// "Version: <version> (<build number>)" of this build, in a small text.
class AboutVersionLine final : public QLabel {
    Q_OBJECT
public:
    explicit AboutVersionLine(const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);
};

QString aboutVersionText(const settings::AppLocalizations& texts);

} // namespace shell
