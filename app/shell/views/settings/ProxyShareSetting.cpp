/*
 * Lets the user edit how the proxy is shared with other devices. The constructor fills the widgets
 * from the stored form, and edits stay in those widgets until they are saved. form() gathers the
 * current values whenever they are needed: showReach turns them into the hint about what to enter
 * on another device, and save hands them to the core. A refused form puts messages under the
 * fields, while an accepted one asks to leave the page.
 */
#include "ProxyShareSetting.h"

#include "Card.h"
#include "MakeChild.h"
#include "SettingsCore.h"
#include "SettingsSection.h"
#include "ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

ProxyShareSetting::ProxyShareSetting(bool showAppBar, const SettingsPageServices& services,
                                     const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent), m_services(services), m_texts(texts) {
    setObjectName(QStringLiteral("proxyShare"));
    // Read once, so a change to the stored settings made elsewhere does not reach a page that is
    // already open.
    const core::ProxyShareForm stored = core::loadProxyShareForm(services.settings);

    auto row = std::make_unique<QHBoxLayout>();
    m_switchLabel = ui::makePlainLabel(this, QStringLiteral("proxyShareLabel"));
    row->addWidget(m_switchLabel, 1);
    m_switch = ui::makeChild<ui::ToggleSwitch>(this);
    m_switch->setObjectName(QStringLiteral("proxyShareSwitch"));
    m_switch->setOn(stored.share);
    row->addWidget(m_switch);
    content()->addLayout(row.release());
    m_explanation = ui::makePlainLabel(this, QStringLiteral("proxyShareExplanation"));
    m_explanation->setProperty("hint", true);
    content()->addWidget(m_explanation);

    m_fields = ui::makeChild<QWidget>(this);
    m_fields->setObjectName(QStringLiteral("proxyShareFields"));
    auto fields = std::make_unique<QVBoxLayout>();
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(4);
    // The layout has to be in place before the first makeField call, which adds its widgets
    // through parent->layout().
    m_fields->setLayout(fields.release());
    m_address = makeField(m_fields, QStringLiteral("proxyShareAddress"), stored.address);
    m_address.edit->setPlaceholderText(QStringLiteral("0.0.0.0"));
    m_port = makeField(m_fields, QStringLiteral("proxySharePort"), stored.port);
    m_port.edit->setPlaceholderText(QStringLiteral("1080"));
    m_udp = makeField(m_fields, QStringLiteral("proxyShareUdp"), stored.udpAssociateAddress);
    m_udp.label->setText(QStringLiteral("Socks UDP Associate BND.ADDR"));
    m_reach = ui::makePlainLabel(m_fields, QStringLiteral("proxyShareReach"));
    m_reach->setProperty("hint", true);
    m_reach->setWordWrap(true);
    // Selectable, so that an endpoint can be copied from the hint.
    m_reach->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fields->layout()->addWidget(m_reach);
    content()->addWidget(m_fields);
    // Hiding the fields keeps their text, and form() still reads it, so switching off and on again
    // loses nothing that was typed.
    m_fields->setHidden(!stored.share);
    // Connected once the fields hold their stored text, so the first hint comes from retranslate
    // at the end. Edits to the UDP address do not refresh the hint.
    for (const Field* field : {&m_address, &m_port})
        connect(field->edit, &QLineEdit::textChanged, this, [this] { showReach(); });
    // Only the page's own state changes; Save stores it.
    connect(m_switch, &ui::ToggleSwitch::toggledByUser, this, [this](bool on) {
        m_switch->setOn(on);
        m_fields->setHidden(!on);
    });

    m_save = ui::makeChild<QPushButton>(this);
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QPushButton::clicked, this, &ProxyShareSetting::save);
    // Save is the page's main action: Enter in a field presses it, as in the editors.
    m_save->setDefault(true);
    // A default button answers Enter by itself only inside a dialog, so each field is also wired
    // to click(), which emits clicked and so ends in save.
    for (const Field* field : {&m_address, &m_port, &m_udp})
        connect(field->edit, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    // The object name depends on where the button is placed, so a lookup by name has to know which
    // layout is in use.
    if (showAppBar) {
        m_save->setObjectName(QStringLiteral("proxyShareSaveAction"));
        m_save->setFlat(true);
        section()->addAction(m_save);
    } else {
        m_save->setObjectName(QStringLiteral("proxyShareSaveButton"));
        m_save->setMinimumHeight(40);
        content()->addWidget(m_save);
    }
    content()->addStretch(1);
    // Must stay last: it writes to the labels and the button, and showReach reads the switch and
    // the three fields.
    retranslate(texts);
}

// Adds a label, an edit and an error line, in that order, below whatever the parent's layout
// already holds. Their object names derive from name: "proxySharePort" for the edit gives
// "proxySharePortLabel" and "proxySharePortError". The error line stays hidden, taking no room,
// until showErrors has a message for it.
ProxyShareSetting::Field ProxyShareSetting::makeField(QWidget* parent, const QString& name, const QString& text) {
    Field field{ui::makePlainLabel(parent, name + QStringLiteral("Label")), ui::makeChild<QLineEdit>(parent, text),
                ui::makePlainLabel(parent, name + QStringLiteral("Error"))};
    field.edit->setObjectName(name);
    field.error->setProperty("hint", true);
    field.error->setStyleSheet(QStringLiteral("color: #d83b3b;"));
    field.error->hide();
    parent->layout()->addWidget(field.label);
    parent->layout()->addWidget(field.edit);
    parent->layout()->addWidget(field.error);
    return field;
}

QString ProxyShareSetting::titleOf(const settings::AppLocalizations& texts) const {
    return texts.text(QStringLiteral("代理共享"), QStringLiteral("Proxy Share"));
}

// Messages on show are rebuilt by checking the fields as they stand now, so one whose field was
// corrected since the failed save can disappear here.
void ProxyShareSetting::retranslateContent(const settings::AppLocalizations& texts) {
    // Kept because showReach and save also run from signals, which bring no texts with them. It
    // has to be set before the showReach call below, or the hint would stay in the previous
    // language.
    m_texts = texts;
    m_switchLabel->setText(titleOf(texts));
    m_explanation->setText(texts.text(
        QStringLiteral("启动VPN后开启HTTP和SOCKS入站，以使局域网内其他设备通过本机上网"),
        QStringLiteral("Enable HTTP and SOCKS inbound after VPN starts, so that other devices in the local network can "
                       "access the internet through this machine")));
    m_address.label->setText(texts.text(QStringLiteral("地址"), QStringLiteral("Address")));
    m_port.label->setText(texts.text(QStringLiteral("端口"), QStringLiteral("Port")));
    m_save->setText(texts.text(QStringLiteral("保存"), QStringLiteral("Save")));
    showReach();
    // Messages already shown follow the language too.
    if (m_errorsShown) showErrors(core::validateProxyShareForm(form(), texts));
}

namespace {

// This machine's addresses as another machine would type them (no IPv6 scope).
QStringList machineAddresses() {
    QStringList addresses;
    // Keeps the part before the first percent sign: "fe80::1%eth0" becomes "fe80::1", and an
    // address without a scope passes whole.
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        addresses << address.toString().section(QLatin1Char('%'), 0, 0);
    return addresses;
}

} // namespace

void ProxyShareSetting::showReach() {
    // The machine's addresses are read again on each call, so a network change shows up in the
    // hint at the next edit or language change. With no endpoints, the hint falls back to a
    // general sentence that lists none.
    const QStringList endpoints = core::proxyShareEndpoints(form(), machineAddresses());
    const QString where =
        endpoints.isEmpty()
            ? m_texts.text(QStringLiteral("在另一台设备上，将本机的地址和上面的端口填为 HTTP 或 SOCKS 代理。"),
                           QStringLiteral("On the other machine, enter this machine's address and the port above as "
                                          "its HTTP or SOCKS proxy."))
            : m_texts.text(QStringLiteral("在另一台设备上，将以下地址之一填为 HTTP 或 SOCKS 代理：%1。"),
                           QStringLiteral("On the other machine, enter one of these as its HTTP or SOCKS proxy: %1."))
                  .arg(endpoints.join(QStringLiteral(", ")));
    m_reach->setText(where + QLatin1Char(' ') +
                     m_texts.text(QStringLiteral("任何能访问该地址的人都可以使用此代理。"),
                                  QStringLiteral("Anyone who can reach that address can use this proxy.")));
}

core::ProxyShareForm ProxyShareSetting::form() const {
    // Filled by position, in the order of the form's fields. The texts are passed exactly as
    // typed, the port included, so a caller must expect values that have not been checked.
    return core::ProxyShareForm{m_switch->isOn(), m_address.edit->text(), m_port.edit->text(), m_udp.edit->text()};
}

bool ProxyShareSetting::save() {
    const std::optional<core::ProxyShareFieldErrors> errors = m_services.core.saveProxyShare(form(), m_texts);
    // Runs on success too: the empty set of errors then clears messages left by an earlier
    // attempt.
    showErrors(errors.value_or(core::ProxyShareFieldErrors{}));
    // Returning before backRequested keeps the page open with the typed values, so they can be
    // corrected.
    if (errors) return false;
    emit backRequested();
    return true;
}

void ProxyShareSetting::showErrors(const core::ProxyShareFieldErrors& errors) {
    // Remembered for retranslateContent, which checks the fields again only while messages are on
    // show. Without it, a language change would bring up errors before any save.
    m_errorsShown = !errors.isEmpty();
    const auto show = [](const Field& field, const std::optional<QString>& error) {
        field.error->setText(error.value_or(QString()));
        field.error->setHidden(!error);
    };
    show(m_address, errors.address);
    show(m_port, errors.port);
    show(m_udp, errors.udpAssociateAddress);
}

} // namespace shell
