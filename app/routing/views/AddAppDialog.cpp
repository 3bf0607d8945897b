#include "AddAppDialog.h"

#include "EntryChecks.h"
#include "EntryDialogFrame.h"
#include "EntryLabels.h"

#include "Card.h"
#include "MakeChild.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace routing {

namespace {
constexpr x::AppId::Type kTypes[] = {x::AppId::Keyword, x::AppId::Prefix, x::AppId::Exact};
}

QString appIdHint(x::AppId::Type type) {
    switch (type) {
    case x::AppId::Keyword: return QStringLiteral("chrome");
    case x::AppId::Prefix: return QStringLiteral("C:\\Program Files\\Docker\\Docker");
    case x::AppId::Exact: return QStringLiteral("C:\\Program Files\\Docker\\Docker\\Docker Desktop.exe");
    default: return QStringLiteral("Unknown");
    }
}

AddAppDialog::AddAppDialog(const settings::AppLocalizations& texts, QWidget* parent)
    : QDialog(parent), m_field(ui::makeChild<QLineEdit>(this)), m_type(ui::makeChild<QComboBox>(this)) {
    setObjectName(QStringLiteral("addAppDialog"));
    const EntryDialogFrame frame = buildEntryDialogFrame(*this, texts);
    m_field->setFixedWidth(400);
    frame.fields->addWidget(m_field);
    auto* note = ui::makePlainLabel(this);
    note->setProperty("hint", true);
    note->setText(texts.text(QStringLiteral("不区分大小写"), QStringLiteral("Case Insensitive")));
    frame.fields->addWidget(note);
    frame.fields->addSpacing(2);  // 12 with the column's spacing
    auto* typeLabel = ui::makePlainLabel(this);
    typeLabel->setText(texts.text(QStringLiteral("类型"), QStringLiteral("Type")));
    frame.fields->addWidget(typeLabel);
    for (const x::AppId::Type type : kTypes) m_type->addItem(appIdTypeLabel(type, texts), static_cast<int>(type));
    frame.fields->addWidget(m_type);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { showHint(); });
    connect(frame.add, &QPushButton::clicked, this, [this] { add(); });
    showHint();
    m_field->setFocus();
}

void AddAppDialog::showHint() {
    m_field->setPlaceholderText(appIdHint(static_cast<x::AppId::Type>(m_type->currentData().toInt())));
}

void AddAppDialog::add() {
    std::optional<x::AppId> app = appEntry(static_cast<x::AppId::Type>(m_type->currentData().toInt()), m_field->text());
    if (!app) return;  // an empty field adds nothing
    m_appId = std::move(app);
    accept();
}

QCoro::Task<std::optional<x::AppId>> askAppEntry(QWidget& window, settings::AppLocalizations texts) {
    QPointer<AddAppDialog> dialog = ui::makeChild<AddAppDialog>(&window, texts);
    const bool accepted = co_await openUntilClosed(QPointer<QDialog>(dialog.data()));
    std::optional<x::AppId> value;
    if (dialog) {
        if (accepted) value = dialog->appId();
        dialog->hide();
        dialog->deleteLater();
    }
    co_return value;
}

} // namespace routing
