#include "EntryEditorParts.h"

#include "MakeChild.h"

#include <QPushButton>

namespace routing {

QPushButton* makeEntryAddButton(QWidget* parent, const settings::AppLocalizations& texts) {
    auto* add = ui::makeChild<QPushButton>(parent, QStringLiteral("+"));
    add->setObjectName(QStringLiteral("entryAdd"));
    add->setToolTip(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    add->setFixedSize(32, 32);
    return add;
}

} // namespace routing
