#pragma once

#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace routing {

// The message under a form field whose check failed; hidden while there is none.
QLabel* makeFieldError(QWidget* parent, const QString& objectName);
void showFieldError(QLabel& label, const std::optional<QString>& error);

} // namespace routing
