#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace ui {

// The title row of a page: a back action when the page shows its own title bar ("backButton"),
// then the title as plain text ("branchTitle"). The back icon takes the theme's ink.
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

private:
    void paintBackIcon();

    QLabel* m_title;
    QToolButton* m_back = nullptr;
};

} // namespace ui
