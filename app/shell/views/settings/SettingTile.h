#pragma once

#include <QAbstractButton>

class QLabel;

namespace shell {

// A list tile: an optional leading icon, a title, an optional subtitle and a trailing chevron.
// A selected tile is drawn in the theme's selected colour.
class SettingTile final : public QAbstractButton {
    Q_OBJECT
public:
    // icon: a settingsIcon name, or empty for none. Texts are shown plain.
    explicit SettingTile(const QString& icon, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Empty hides the subtitle.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintIcons();

    QString m_iconName;
    QLabel* m_icon = nullptr;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_chevron;
    bool m_selected = false;
};

} // namespace shell
