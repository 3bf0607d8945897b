#pragma once

#include "QuickDeployPreset.h"

#include <QFrame>

class QLabel;

namespace settings {
class AppLocalizations;
}

namespace servers {

// A preset in the section's grid: an elevated card with its title and at most three lines of
// its subtitle; a tap anywhere on it asks for the deployment.
class QuickDeployTile final : public QFrame {
    Q_OBJECT
public:
    explicit QuickDeployTile(QuickDeployPreset preset, QWidget* parent = nullptr);
    const QuickDeployPreset& preset() const { return m_preset; }
    void retranslate(const settings::AppLocalizations& texts);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideSubtitle();

    QuickDeployPreset m_preset;
    QLabel* m_title;
    QLabel* m_subtitle;
    QString m_subtitleText;
};

} // namespace servers
