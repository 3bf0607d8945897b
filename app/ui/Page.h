#pragma once

#include "AppLocalizations.h"

#include <QWidget>

namespace ui {

// A page of a branch; it re-texts itself when the language changes.
class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void retranslate(const settings::AppLocalizations& texts) = 0;

signals:
    // The back action of the page's own title bar.
    void backRequested();
};

} // namespace ui
