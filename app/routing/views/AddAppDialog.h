#pragma once

#include "AppLocalizations.h"

#include "x/router.pb.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace routing {

// Asks for application matchers, one a line, and their match type, whose example the hint shows.
// Add checks every line: any bad one keeps the dialog open with each refused line named.
class AddAppDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AddAppDialog(const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<QList<x::AppId>> appIds() const { return m_appIds; }
    QLineEdit* field() const { return m_field; }
    QLabel* message() const { return m_message; }
    QComboBox* typeBox() const { return m_type; }

private:
    void showHint();
    void add();

    QLineEdit* m_field;
    QComboBox* m_type;
    QLabel* m_message;
    settings::AppLocalizations m_texts;
    std::optional<QList<x::AppId>> m_appIds;
};

QCoro::Task<std::optional<QList<x::AppId>>> askAppEntries(QWidget& window, settings::AppLocalizations texts);

// The hint of the value field for a match type.
QString appIdHint(x::AppId::Type type);

} // namespace routing
