#pragma once

#include <QLabel>

namespace shell {

// "Version: <version> (<build number>)" of this build, in a small text.
class AboutVersionLine final : public QLabel {
    Q_OBJECT
public:
    explicit AboutVersionLine(QWidget* parent = nullptr);
};

QString aboutVersionText();

} // namespace shell
