#pragma once

#include "FieldMessages.h"

#include "AppLocalizations.h"

#include <QWidget>

class QVBoxLayout;

namespace nodes {

class OutboundForm;

// The node form on screen: a thin binding of the form model. Each control writes into the model
// as it changes; choosing a protocol, a transport, a security, a mode or a list entry rebuilds
// the rows from the model. Checks and conversions are the model's.
class OutboundFormView final : public QWidget {
    Q_OBJECT
public:
    // The form must outlive the view.
    OutboundFormView(OutboundForm& form, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // Runs the model's checks and shows each message under its field; true when all pass.
    bool validate();
    void showErrors(const FieldErrors& errors);

signals:
    void nameEdited(const QString& name);

private:
    void rebuild();

    OutboundForm& m_form;
    settings::AppLocalizations m_texts;
    FieldMessages m_messages;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};

} // namespace nodes
