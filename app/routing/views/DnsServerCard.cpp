/*
 * Builds a column of labels and chips from one DNS server entry and turns clicks into signals. The
 * constructor does all the filling: name, kind, then a pool or address section picked by the
 * configuration, then the client IP and, for a stored entry, the delete button. Nothing is
 * refreshed later, so a changed entry or language needs a new card. The card changes no data
 * itself; whoever listens to its two signals does the editing and deleting.
 */
#include "DnsServerCard.h"

#include "BuiltInNameTexts.h"
#include "DnsServers.h"
#include "FlowLayout.h"

#include "Card.h"
#include "MakeChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace routing {

namespace {

void addHeading(QVBoxLayout& column, QWidget* card, const QString& text) {
    QLabel* heading = ui::makePlainLabel(card, QStringLiteral("cardHeading"));
    heading->setProperty("hint", true);
    heading->setText(text);
    column.addWidget(heading);
}

// Lays the items out as one chip label each. An empty list still adds an empty flow layout, so a
// heading above it stays without chips.
void addChips(QVBoxLayout& column, QWidget* card, const QStringList& items) {
    auto flow = std::make_unique<ui::FlowLayout>(4);
    for (const QString& item : items) {
        QLabel* chip = ui::makePlainLabel(card, QStringLiteral("cardChip"));
        chip->setText(item);
        // The text colour is fixed together with the background, so the chip stays readable
        // whatever palette the application uses.
        chip->setStyleSheet(QStringLiteral("QLabel { background: #e3e8f2; color: #1b1d22; border-radius: 5px; "
                                           "padding: 2px 6px; }"));
        flow->addWidget(chip);
    }
    // The column takes ownership of the layout here, which is why the pointer is released. The
    // chips themselves belong to the card.
    column.addLayout(flow.release());
}

// Copies the protobuf strings into Qt ones, read as UTF-8, in their stored order and with
// duplicates kept.
QStringList textsOf(const google::protobuf::RepeatedPtrField<std::string>& list) {
    QStringList items;
    for (const std::string& item : list) items.append(QString::fromStdString(item));
    return items;
}

// DnsServerAddressList: the heading, the default-NIC note when asked for, the addresses.
void addAddresses(QVBoxLayout& column, QWidget* card, const QStringList& items, bool useDefaultDns,
                  const settings::AppLocalizations& texts) {
    addHeading(column, card, texts.text(QStringLiteral("地址"), QStringLiteral("Address")));
    if (useDefaultDns) {
        QLabel* note = ui::makePlainLabel(card, QStringLiteral("defaultNicNote"));
        note->setWordWrap(true);
        note->setText(texts.text(QStringLiteral("使用物理网卡的DNS服务器。如无法获取到物理网卡的DNS服务器，使用以下服务器："),
                                 QStringLiteral("Use DNS servers of default NIC. If unable to get the servers, use the "
                                                "following:")));
        column.addWidget(note);
    }
    addChips(column, card, items);
}

} // namespace

DnsServerCard::DnsServerCard(const db::DnsServer& entry, bool isStored, const settings::AppLocalizations& texts,
                             QWidget* parent)
    : QFrame(parent), m_isStored(isStored) {
    setObjectName(QStringLiteral("dnsServerCard"));
    setProperty("card", true);
    // The hand cursor goes with mouseReleaseEvent, which reacts to clicks on stored cards only.
    if (isStored) setCursor(Qt::PointingHandCursor);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(12, 10, 12, 10);
    QLabel* name = ui::makePlainLabel(this, QStringLiteral("dnsServerName"));
    // A stored name is shown exactly as kept, while a built-in name is looked up with the texts
    // and so can differ by language.
    name->setText(isStored ? entry.name : core::displayNameOfBuiltIn(core::BuiltInName::dnsServer, entry.name, texts));
    name->setWordWrap(true);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    const x::DnsServerConfig& config = entry.dnsServer;
    const DnsServerType type = dnsServerTypeOf(config);
    QLabel* kind = ui::makePlainLabel(this, QStringLiteral("dnsServerKind"));
    kind->setText(dnsServerTypeLabel(type));
    column->addWidget(kind);
    if (config.has_fakednsserver()) {
        addHeading(*column, this, texts.text(QStringLiteral("地址池"), QStringLiteral("Pool")));
        QStringList pools;
        for (const auto& pool : config.fakednsserver().poolconfigs()) pools.append(QString::fromStdString(pool.cidr()));
        addChips(*column, this, pools);
    } else if (config.has_plaindnsserver()) {
        // Of these kinds, only the plain one passes on a default DNS flag, so the note about the
        // network card's servers can appear here alone.
        addAddresses(*column, this, textsOf(config.plaindnsserver().addresses()),
                     config.plaindnsserver().usedefaultdns(), texts);
    } else if (config.has_tlsdnsserver()) {
        addAddresses(*column, this, textsOf(config.tlsdnsserver().addresses()), false, texts);
    } else if (config.has_dohdnsserver()) {
        // This kind holds a single URL, wrapped in a list of one so that it can share addAddresses
        // with the kinds that hold several.
        addAddresses(*column, this, {QString::fromStdString(config.dohdnsserver().url())}, false, texts);
    } else if (config.has_quicdnsserver()) {
        addAddresses(*column, this, {QString::fromStdString(config.quicdnsserver().address())}, false, texts);
    }
    if (!config.clientip().empty()) {
        addHeading(*column, this, texts.text(QStringLiteral("客户端IP"), QStringLiteral("Client IP")));
        addChips(*column, this, {QString::fromStdString(config.clientip())});
    }
    // For a built-in server this block is skipped and m_delete stays null, so callers of
    // deleteButton() must expect null.
    if (isStored) {
        auto bottom = std::make_unique<QHBoxLayout>();
        bottom->addStretch(1);
        m_delete = ui::makeChild<QToolButton>(this);
        m_delete->setObjectName(QStringLiteral("deleteDnsServer"));
        m_delete->setProperty("flat", true);
        m_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        m_delete->setToolTip(texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
        // The click is passed on as the card's own signal. The receiver may drop the card in
        // response, so it should use deleteLater rather than delete it while the click is still
        // being handled.
        connect(m_delete, &QToolButton::clicked, this, &DnsServerCard::deleteRequested);
        bottom->addWidget(m_delete);
        column->addLayout(bottom.release());
    }
    setLayout(column.release());
}

// A click counts on release, and only if the pointer is still over the card, so dragging off it
// before letting go cancels the edit. Clicks on the delete button are taken by the button and do
// not open the editor as well. Other buttons and built-in cards fall through to the base class.
void DnsServerCard::mouseReleaseEvent(QMouseEvent* event) {
    if (m_isStored && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit editRequested();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace routing
