#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace settings {
class AppLocalizations;
}

namespace ui {

// Asks for one text under a title, in a modal dialog over `window`: a field labelled fieldLabel
// (empty: "名称" / "Name"), `note` under it when given, "取消" / "Cancel" and "确定" / "Confirm". The entered text
// once confirmed (Confirm, or Enter, says the name is missing while the field is empty); none when cancelled or closed
// any other way. With EmptyText::Accepted, Confirm also closes it on an empty field.
enum class EmptyText { Refused, Accepted };
QCoro::Task<std::optional<QString>> promptTextDialog(QWidget& window, QString title, std::optional<QString> note,
                                                     const settings::AppLocalizations& texts,
                                                     EmptyText empty = EmptyText::Refused,
                                                     QString fieldLabel = QString());

} // namespace ui
