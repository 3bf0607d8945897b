#pragma once

#include "AppLocalizations.h"

#include <QColor>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <optional>

namespace routing {

// One entry chip of an entry list or a rule condition. With onDelete, its menu (secondary click or
// long press) holds "Delete" and a double click deletes at once; without it, nothing deletes.
class RemovableEntry final : public QLabel {
    Q_OBJECT
public:
    // text comes from the user or a set: it is shown plain.
    RemovableEntry(const QString& text, const QColor& background, std::optional<QColor> textColor,
                   std::function<void()> onDelete, const settings::AppLocalizations& texts,
                   QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts) { m_texts = texts; }
    bool isDeletable() const { return static_cast<bool>(m_onDelete); }

signals:
    // The menu has opened at the pointer, as this chip's child until it closes.
    void menuShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void openMenu(const QPoint& globalPos);

    std::function<void()> m_onDelete;
    settings::AppLocalizations m_texts;
    QTimer m_longPress;
    QPoint m_pressPos;
};

} // namespace routing
