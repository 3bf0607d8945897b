#pragma once

#include "AppLocalizations.h"

#include <QFrame>
#include <QPoint>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace nodes {

class ChainHop;
class OutboundFormView;

// One hop on screen. Collapsed it shows the hop's name and its protocol summary; expanded, its
// node form. Collapsing checks the form: a form that fails stays open with its messages. The
// handle on its left drags the hop to another place in the path; focused, Alt+Up and Alt+Down
// move it a place up or down.
class ChainNodeTile final : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* kDragMimeType = "application/x-ombrix-chain-hop";

    // The hop must outlive the tile.
    ChainNodeTile(ChainHop& hop, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    quint64 key() const { return m_key; }
    ChainHop& hop() const { return m_hop; }
    bool isExpanded() const { return m_form != nullptr; }
    // Opens or closes the form, as the tile's header does. Closing fails while the form fails its
    // checks; opening fails for a protocol the form does not edit, with a note on the tile.
    bool setExpanded(bool expanded);
    // Shows the hop as the model has it now: open with its messages after a save refused it.
    void refresh();

    QLabel& title() const { return *m_title; }
    QLabel& summary() const { return *m_summary; }
    QLabel& note() const { return *m_note; }
    OutboundFormView* form() const { return m_form; }

signals:
    void removeWanted(quint64 key);
    // -1 a place up, +1 a place down.
    void moveWanted(quint64 key, int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void showHeader();
    void openForm();
    void closeForm();

    ChainHop& m_hop;
    quint64 m_key;
    settings::AppLocalizations m_texts;
    QWidget* m_handle;
    QLabel* m_title;
    QLabel* m_summary;
    QLabel* m_note;
    QToolButton* m_toggle;
    QVBoxLayout* m_body;
    OutboundFormView* m_form = nullptr;
    QPoint m_pressedAt;
    bool m_isPressedOnHandle = false;
};

} // namespace nodes
