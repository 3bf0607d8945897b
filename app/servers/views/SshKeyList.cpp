/*
 * Shows the stored common keys as wrapping tiles and runs the adding and deleting of keys. The
 * tiles are driven by a database watch: every list it delivers goes through show(), which drops
 * the old tiles, builds new ones and places them with layOut(). Adding and deleting only write
 * through the records object and report failures in a snack bar; neither touches the tiles. The
 * lists m_keys, m_tileWidgets and m_deletes run in parallel, index by index, so they have to be
 * refilled together.
 */
#include "SshKeyList.h"

#include "CommonSshKeyForm.h"
#include "ServerRecords.h"
#include "ServerViewIcons.h"
#include "ServerWatches.h"

#include "AppError.h"
#include "Card.h"
#include "Detach.h"
#include "Log.h"
#include "MakeChild.h"
#include "MenuPlacement.h"
#include "SnackBarQueue.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace servers {
namespace {

constexpr int kTileGap = 10;
// The error code by which addCommonSshKey() tells a name already taken from other failures.
constexpr int kUniqueConstraint = 2067;

// A key's tile: its name, the remark below it, and a context menu with Delete.
class KeyTile final : public QFrame {
public:
    KeyTile(const db::CommonSshKey& key, QAction* remove, QWidget* parent) : QFrame(parent), m_remove(remove) {
        setObjectName(QStringLiteral("sshKeyTile"));
        setAttribute(Qt::WA_StyledBackground);
        // Selecting by object name keeps the border off the labels inside, which are frames too.
        setStyleSheet(QStringLiteral("#sshKeyTile { border: 1px solid palette(mid); border-radius: 12px; }"));
        auto* column = ui::makeChild<QVBoxLayout>(this);
        column->setContentsMargins(12, 8, 12, 8);
        auto* name = ui::makePlainLabel(this, QStringLiteral("sshKeyName"));
        name->setText(key.name);
        column->addWidget(name);
        if (key.remark && !key.remark->isEmpty()) {
            auto* remark = ui::makePlainLabel(this, QStringLiteral("sshKeyRemark"));
            QFont small = remark->font();
            small.setPointSizeF(small.pointSizeF() * 0.85);
            remark->setFont(small);
            remark->setText(*key.remark);
            column->addWidget(remark);
        }
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        auto* menu = ui::makeChild<QMenu>(this);
        // A menu is made for each request, so without this flag closed ones would pile up until
        // the tile goes. The menu does not own m_remove, so the action outlives it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(m_remove);
        ui::popupMenuAt(*menu, event->globalPos());
    }

private:
    QAction* m_remove;
};

} // namespace

SshKeyList::SshKeyList(ServersPageServices services, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_texts(texts) {
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTileGap);
    m_add = ui::makeChild<QPushButton>(this);
    m_add->setObjectName(QStringLiteral("sshKeyAdd"));
    m_add->setIcon(serverViewIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18));
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_tiles = ui::makeChild<QWidget>(this);
    column->addWidget(m_tiles, 1);
    connect(m_add, &QPushButton::clicked, this, [this] { engine::detach(addCommonSshKey(), QStringLiteral("add common ssh key")); });
    retranslate(texts);
    // Subscribed last, so that show() finds the button and the tile area made whenever the first
    // list comes.
    m_watch = watchCommonSshKeys(m_services.database)
                  .subscribe([this](const QList<db::CommonSshKey>& keys) { show(keys); },
                             [](const engine::AppError& error) {
                                 engine::logError(QStringLiteral("watch common ssh keys error"), error);
                             });
}

void SshKeyList::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_add->setText(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    for (QAction* remove : m_deletes) remove->setText(texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
}

QAction* SshKeyList::deleteActionOf(const QString& name) const {
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        if (m_keys.at(i).name == name) return m_deletes.at(static_cast<std::size_t>(i));
    return nullptr;
}

void SshKeyList::show(const QList<db::CommonSshKey>& keys) {
    m_keys = keys;
    // deleteLater() puts the deletion off to the event loop, so a tile whose own menu or action
    // led here is not destroyed under its running code.
    for (QFrame* tile : m_tileWidgets) tile->deleteLater();
    m_tileWidgets.clear();
    m_deletes.clear();
    for (const db::CommonSshKey& key : keys) {
        auto* remove = ui::makeChild<QAction>(m_tiles);
        remove->setIcon(serverViewIcon(QStringLiteral("delete"), palette().color(QPalette::WindowText), 16));
        // The lambda holds its own copy of the key, so the action does not depend on m_keys, which
        // the next list replaces.
        connect(remove, &QAction::triggered, this,
                [this, key] { engine::detach(deleteCommonSshKey(key), QStringLiteral("delete common ssh key")); });
        auto* tile = ui::makeChild<KeyTile>(m_tiles, key, remove);
        // The action goes with its tile.
        remove->setParent(tile);
        tile->show();
        m_tileWidgets.push_back(tile);
        m_deletes.push_back(remove);
    }
    // The new actions have no text yet; this gives it to them.
    retranslate(m_texts);
    layOut();
}

// Places tiles left to right and starts a new row when the next would pass the right edge. With a
// width of 300 and tiles 120 wide and 40 high, the first two go to x 0 and 130; the third would
// end at 380, so it moves to x 0 and y 50.
void SshKeyList::layOut() {
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    const int width = m_tiles->width();
    for (QFrame* tile : m_tileWidgets) {
        const QSize size = tile->sizeHint();
        // The test for x keeps a tile wider than the whole area in its row instead of pushing a
        // gap above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + kTileGap;
            rowHeight = 0;
        }
        tile->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + kTileGap;
        rowHeight = std::max(rowHeight, size.height());
    }
}

void SshKeyList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

QCoro::Task<> SshKeyList::addCommonSshKey() {
    const auto place = m_services.place();
    if (!place) co_return;
    const std::optional<CommonSshKeyInput> input = co_await showCommonSshKeyForm(m_services.filePicker, *place);
    if (!input) co_return;
    // Taken out before the write is awaited, so that the lines after it use locals and not the
    // widget's members.
    ServerRecords& records = m_services.records;
    settings::SnackBarQueue& snackBars = m_services.snackBars;
    const settings::AppLocalizations texts = place->texts;
    std::optional<engine::AppError> failure;
    try {
        SshKeySecrets secrets{input->keyText, input->keyPath, input->passphrase};
        co_await records.addCommonKey(input->name, input->remark, std::move(secrets));
    } catch (const engine::AppError& error) {
        failure = error;
    }
    if (!failure) co_return;
    if (failure->code() == kUniqueConstraint) {
        snackBars.showSnackBar(texts.text(QStringLiteral("添加SSH密钥失败，因为存在同名密钥"),
                                          QStringLiteral("Failed to add SSH key because there is a key with the same name")));
        co_return;
    }
    engine::logDebug(QStringLiteral("add common ssh key error: ") + failure->text());
    snackBars.showSnackBar(texts.text(QStringLiteral("添加SSH密钥失败"), QStringLiteral("Failed to add SSH key")));
}

// Takes the key by value, because the lambda that passes it dies with its tile, which can happen
// while the deletion is awaited. The failure text is likewise made before the wait, so it needs no
// member afterwards.
QCoro::Task<> SshKeyList::deleteCommonSshKey(db::CommonSshKey key) {
    ServerRecords& records = m_services.records;
    settings::SnackBarQueue& snackBars = m_services.snackBars;
    const QString failed = m_texts.text(QStringLiteral("删除失败"), QStringLiteral("Delete failed"));
    std::optional<engine::AppError> failure;
    try {
        co_await records.deleteCommonKey(key.id, key.name);
    } catch (const engine::AppError& error) {
        failure = error;
    }
    if (!failure) co_return;
    engine::logDebug(QStringLiteral("delete common ssh key error: ") + failure->text());
    snackBars.showSnackBar(failed);
}

} // namespace servers
