#pragma once

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QFrame>
#include <QTimer>

#include <cstdint>

class QLabel;

namespace db {
class OutboundRepository;
}

namespace nodes {

class FlagIcons;
class IconView;

// One node of a chain as a chip: its flag and name as stored, following the row as it changes,
// "Deleted Node" once no row has the id. It takes no space until the first read. A secondary click or a long press opens "Delete", a
// double click removes it at once; the chip itself removes nothing, it asks.
class SelectorNodeChip final : public QFrame {
    Q_OBJECT
public:
    SelectorNodeChip(std::int64_t id, db::OutboundRepository& repository, FlagIcons& flags,
                     const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::int64_t id() const { return m_id; }
    bool isLoaded() const { return m_isLoaded; }
    bool isDeleted() const { return m_isDeleted; }
    QString text() const;
    void retranslate(const settings::AppLocalizations& texts);
    // The menu with "Delete", at a global point.
    void openMenu(const QPoint& globalPos);

signals:
    void removeRequested(std::int64_t id);
    void menuShown();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showNode(const QString& name, const QString& countryCode);
    void showDeleted();

    std::int64_t m_id;
    FlagIcons& m_flags;
    settings::AppLocalizations m_texts;
    IconView* m_icon = nullptr;  // the warning of a deleted node
    QLabel* m_flag;
    QLabel* m_name;
    QTimer m_longPress;
    QPoint m_pressPos;
    bool m_isLoaded = false;
    bool m_isDeleted = false;
    QString m_countryCode;
    engine::Subscription m_watch;
};

} // namespace nodes
