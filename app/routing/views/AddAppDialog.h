#pragma once

#include "AppLocalizations.h"

#include "x/router.pb.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;

namespace routing {

// Asks for one application matcher: a value and its match type, whose example the hint shows.
class AddAppDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AddAppDialog(const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<x::AppId> appId() const { return m_appId; }
    QLineEdit* field() const { return m_field; }
    QComboBox* typeBox() const { return m_type; }

private:
    void showHint();
    void add();

    QLineEdit* m_field;
    QComboBox* m_type;
    std::optional<x::AppId> m_appId;
};

QCoro::Task<std::optional<x::AppId>> askAppEntry(QWidget& window, settings::AppLocalizations texts);

// The hint of the value field for a match type.
QString appIdHint(x::AppId::Type type);

} // namespace routing
