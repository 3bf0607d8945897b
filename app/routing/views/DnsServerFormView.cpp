/*
 * Lets the user enter a DNS server and turns the texts into a configuration. All inputs exist from
 * the start; m_kind decides which of them render() shows. Saving gathers the texts with
 * formTexts(), has the free function buildDnsServerConfig check them, keeps the messages in
 * m_errors and renders again. Changing the kind or the language goes through render() too, so
 * visibility, hints and messages are set in one place.
 */
#include "DnsServerFormView.h"

#include "FieldError.h"

#include "Card.h"
#include "MakeChild.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace routing {

namespace {

// The kinds in the order the combo box offers them.
constexpr DnsServerType kServerTypes[] = {DnsServerType::fake, DnsServerType::plain, DnsServerType::doh, DnsServerType::tls,
                                    DnsServerType::quic};

} // namespace

DnsServerFormView::DnsServerFormView(const std::optional<db::DnsServer>& edited,
                                     const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts) {
    setObjectName(QStringLiteral("dnsServerForm"));
    // A new server starts from a default DnsServerForm, an edited one from the texts derived from
    // its entry.
    const DnsServerForm start = edited ? dnsServerFormOf(*edited) : DnsServerForm{};
    m_kind = start.type;
    auto column = std::make_unique<QVBoxLayout>();
    // Appends a label, an input and an error label to the column and stores them through the
    // reference parameters. Label texts are left empty until retranslate() sets them.
    const auto field = [&](QLabel*& label, QLineEdit*& input, QLabel*& error, const QString& name, const QString& text) {
        label = ui::makePlainLabel(this);
        column->addWidget(label);
        input = ui::makeChild<QLineEdit>(this);
        input->setObjectName(name);
        input->setText(text);
        column->addWidget(input);
        error = makeFieldError(this, name + QStringLiteral("Error"));
        column->addWidget(error);
    };
    field(m_nameLabel, m_name, m_nameError, QStringLiteral("dnsServerName"), start.name);
    m_typeLabel = ui::makePlainLabel(this);
    column->addWidget(m_typeLabel);
    m_type = ui::makeChild<QComboBox>(this);
    m_type->setObjectName(QStringLiteral("dnsServerType"));
    for (DnsServerType type : kServerTypes) m_type->addItem(dnsServerTypeLabel(type), static_cast<int>(type));
    // The kind's numeric value is used as the row index, so the order of kServerTypes has to agree
    // with the enum's values.
    m_type->setCurrentIndex(static_cast<int>(m_kind));
    // The activated signal comes from a choice by the user, not from setCurrentIndex. Code that
    // sets the combo box itself therefore leaves m_kind and the visible fields as they were.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_kind = static_cast<DnsServerType>(m_type->itemData(index).toInt());
        render();
    });
    column->addWidget(m_type);
    field(m_poolsLabel, m_pools, m_poolsError, QStringLiteral("dnsServerPools"), start.pools);
    field(m_addressLabel, m_address, m_addressError, QStringLiteral("dnsServerAddress"), start.address);
    m_addressHelp = ui::makePlainLabel(this, QStringLiteral("dnsServerAddressHelp"));
    m_addressHelp->setProperty("hint", true);
    m_addressHelp->setWordWrap(true);
    // The help text has to sit between the address input and its error label, which field() has
    // just added together. The input is at index 9, so the help goes in at 10 and the error label
    // moves to 11.
    column->insertWidget(column->indexOf(m_address) + 1, m_addressHelp);
    field(m_clientIpLabel, m_clientIp, m_clientIpError, QStringLiteral("dnsServerClientIp"), start.clientIp);
    column->addStretch(1);
    setLayout(column.release());
    m_pools->setPlaceholderText(QStringLiteral("198.18.0.0/15,fc00::/18"));
    m_clientIp->setPlaceholderText(QStringLiteral("123.123.123.123"));
    // Comes last because it writes to the labels and calls render(), which touch all the widgets
    // made above.
    retranslate(texts);
}

// Reads hidden inputs too, so the text of a field that the chosen kind does not use is still
// passed along with m_kind.
DnsServerForm DnsServerFormView::formTexts() const {
    return DnsServerForm{m_kind, m_name->text(), m_pools->text(), m_address->text(), m_clientIp->text()};
}

std::optional<x::DnsServerConfig> DnsServerFormView::buildDnsServerConfig() {
    // The routing:: prefix is needed because the member function of the same name hides the free
    // one.
    DnsServerFormResult result = routing::buildDnsServerConfig(formTexts(), m_texts);
    // Replaced on each attempt, so messages from an earlier one do not linger after the field is
    // corrected.
    m_errors = result.errors;
    render();
    return result.config;
}

void DnsServerFormView::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_nameLabel->setText(texts.text(QStringLiteral("名称"), QStringLiteral("Name")));
    m_typeLabel->setText(texts.text(QStringLiteral("类型"), QStringLiteral("Type")));
    m_poolsLabel->setText(texts.text(QStringLiteral("地址池"), QStringLiteral("Pools")));
    m_clientIpLabel->setText(texts.text(QStringLiteral("客户端IP"), QStringLiteral("Client IP")));
    m_addressHelp->setText(texts.text(
        QStringLiteral("该类型支持多地址。使用“,”分隔。每一个DNS请求会被同时发往所有地址，第一个返回的结果将被采用"),
        QStringLiteral("Multiple addresses supported. Use commas to separate them. Each dns query will be sent to all "
                       "addresses simultaneously, the first reply will be used.")));
    // The messages follow the language too.
    if (!m_errors.isEmpty()) m_errors = routing::buildDnsServerConfig(formTexts(), texts).errors;
    render();
}

// Hiding a field does not clear it: switching from plain to fake and back brings the typed
// addresses back.
void DnsServerFormView::render() {
    const bool isFake = m_kind == DnsServerType::fake;
    const bool isList = m_kind == DnsServerType::plain || m_kind == DnsServerType::tls;
    m_poolsLabel->setVisible(isFake);
    m_pools->setVisible(isFake);
    m_addressLabel->setVisible(!isFake);
    m_address->setVisible(!isFake);
    m_addressHelp->setVisible(isList);
    m_clientIpLabel->setVisible(!isFake);
    m_clientIp->setVisible(!isFake);
    // Only the English label tells one address from several; the Chinese word serves for both.
    m_addressLabel->setText(m_texts.text(QStringLiteral("地址"), isList ? QStringLiteral("Addresses") : QStringLiteral("Address")));
    switch (m_kind) {
    case DnsServerType::plain: m_address->setPlaceholderText(QStringLiteral("1.1.1.1:53,8.8.8.8:53")); break;
    case DnsServerType::tls: m_address->setPlaceholderText(QStringLiteral("1.1.1.1:853,8.8.8.8:853")); break;
    case DnsServerType::doh: m_address->setPlaceholderText(QStringLiteral("https://1.1.1.1/dns-query")); break;
    case DnsServerType::quic: m_address->setPlaceholderText(QStringLiteral("1.1.1.1:853")); break;
    case DnsServerType::fake: break;
    }
    showFieldError(*m_nameError, m_errors.name);
    // Messages of fields hidden by the kind are held back here but stay in m_errors, so they
    // reappear if the user switches back before the next check.
    showFieldError(*m_poolsError, isFake ? m_errors.pools : std::nullopt);
    showFieldError(*m_addressError, isFake ? std::nullopt : m_errors.address);
    showFieldError(*m_clientIpError, isFake ? std::nullopt : m_errors.clientIp);
}

} // namespace routing
