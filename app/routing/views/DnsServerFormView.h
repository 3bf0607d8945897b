/*
 * Declares a form widget that holds the input texts, the chosen kind and the messages of the last
 * check. A caller fills it through the constructor and asks for the result with
 * buildDnsServerConfig(), which can be repeated until the input passes.
 */
#pragma once

#include "DnsServerForm.h"

#include "AppLocalizations.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace routing {

// The DNS server form: the fields the chosen kind shows, checked when it is saved.
class DnsServerFormView final : public QWidget {
    Q_OBJECT
public:
    // Without an edited entry the form starts with default values.
    DnsServerFormView(const std::optional<db::DnsServer>& edited, const settings::AppLocalizations& texts,
                      QWidget* parent = nullptr);

    // The configuration, or none with the messages shown under their fields.
    std::optional<x::DnsServerConfig> buildDnsServerConfig();
    void retranslate(const settings::AppLocalizations& texts);

    QLineEdit* nameInput() const { return m_name; }
    QComboBox* typeChoice() const { return m_type; }
    QLineEdit* addressInput() const { return m_address; }
    QLineEdit* poolsInput() const { return m_pools; }
    QLineEdit* clientIpInput() const { return m_clientIp; }
    QLabel* addressError() const { return m_addressError; }

private:
    void render();
    DnsServerForm formTexts() const;

    settings::AppLocalizations m_texts;
    // Set from the starting form and then by the user's choice in m_type; it decides which fields
    // are visible.
    DnsServerType m_kind;
    // Kept between checks so that render() can show the messages again after the kind or the
    // language changes.
    DnsServerFormErrors m_errors;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_typeLabel;
    QComboBox* m_type;
    QLabel* m_poolsLabel;
    QLineEdit* m_pools;
    QLabel* m_poolsError;
    QLabel* m_addressLabel;
    QLineEdit* m_address;
    QLabel* m_addressHelp;
    QLabel* m_addressError;
    QLabel* m_clientIpLabel;
    QLineEdit* m_clientIp;
    QLabel* m_clientIpError;
};

} // namespace routing
