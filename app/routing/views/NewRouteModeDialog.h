#pragma once

#include "RouteModes.h"

#include "AppLocalizations.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace routing {

// Asks for a new custom mode's name and, optionally, the built-in mode to copy. Confirm does
// nothing while the name is empty; the name is kept as typed.
class NewRouteModeDialog final : public QDialog {
    Q_OBJECT
public:
    explicit NewRouteModeDialog(const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    NewRouteModeChoice choice() const;
    QLineEdit* nameInput() const { return m_name; }
    QComboBox* copySource() const { return m_copy; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Shows the dialog over `parent`; none when it was cancelled or dismissed.
    static QCoro::Task<std::optional<NewRouteModeChoice>> ask(QWidget& parent, settings::AppLocalizations texts);

private:
    QLineEdit* m_name;
    QComboBox* m_copy;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace routing
