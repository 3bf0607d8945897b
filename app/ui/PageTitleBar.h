#pragma once

#include "AppLocalizations.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace ui {

// The title row of a page: a back action when the page shows its own title bar ("backButton"),
// then the title as plain text ("branchTitle"). The back icon takes the theme's ink. With a back
// action, Escape that no field of the page took goes back, as it leaves a dialog.
class PageTitleBar final : public QWidget {
    Q_OBJECT
public:
    explicit PageTitleBar(bool showBack, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void retranslate(const settings::AppLocalizations& texts);

signals:
    void backRequested();

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintBackIcon();
    void watchPage();

    QLabel* m_title;
    QToolButton* m_back = nullptr;
    QPointer<QWidget> m_page;
};

} // namespace ui
