#pragma once

#include "AppLocalizations.h"

#include "x/common/geo/geo.pb.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace routing {

// Asks for domains with their match type (domain mode) or for IP and CIDR lines, one entry a
// line, so a pasted list comes whole. Add checks every line first: any bad one keeps the dialog
// open with each refused line named under the field, and nothing is added.
class AddEntryDialog final : public QDialog {
    Q_OBJECT
public:
    AddEntryDialog(bool domainMode, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<QList<x::common::geo::Domain>> domains() const { return m_domains; }
    std::optional<QList<x::common::geo::CIDR>> cidrs() const { return m_cidrs; }

    QLineEdit* domainField() const { return m_domainField; }
    QComboBox* typeBox() const { return m_type; }
    QPlainTextEdit* ipField() const { return m_ipField; }
    QLabel* message() const { return m_message; }

private:
    void add();

    settings::AppLocalizations m_texts;
    QLineEdit* m_domainField = nullptr;
    QComboBox* m_type = nullptr;
    QPlainTextEdit* m_ipField = nullptr;
    QLabel* m_message;
    std::optional<QList<x::common::geo::Domain>> m_domains;
    std::optional<QList<x::common::geo::CIDR>> m_cidrs;
};

// The dialog over `window`, completing with what it closed with; none when cancelled.
QCoro::Task<std::optional<QList<x::common::geo::Domain>>> askDomainEntries(QWidget& window,
                                                                           const settings::AppLocalizations& texts);
QCoro::Task<std::optional<QList<x::common::geo::CIDR>>> askIpEntries(QWidget& window,
                                                                     const settings::AppLocalizations& texts);

} // namespace routing
