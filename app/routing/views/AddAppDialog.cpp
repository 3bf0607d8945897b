/*
 * Builds the dialog that turns typed lines into application matchers of one type. The add button
 * runs add, which checks each line and then either shows the refusals or stores the list and
 * accepts. askAppEntries opens the dialog, waits for it to close and passes the stored list on, or
 * nothing after a cancel.
 */
#include "AddAppDialog.h"

#include "EntryChecks.h"
#include "EntryDialogFrame.h"
#include "EntryLabels.h"
#include "EntryLines.h"

#include "Card.h"
#include "MakeChild.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace routing {

namespace {
constexpr x::AppId::Type kTypes[] = {x::AppId::Keyword, x::AppId::Prefix, x::AppId::Exact};
}

// The example shows how much to enter: a bare word for Keyword, a folder for Prefix, the file's
// full path for Exact.
QString appIdHint(x::AppId::Type type) {
    switch (type) {
    case x::AppId::Keyword: return QStringLiteral("chrome");
    case x::AppId::Prefix: return QStringLiteral("C:\\Program Files\\Docker\\Docker");
    case x::AppId::Exact: return QStringLiteral("C:\\Program Files\\Docker\\Docker\\Docker Desktop.exe");
    default: return QStringLiteral("Unknown");
    }
}

AddAppDialog::AddAppDialog(const settings::AppLocalizations& texts, QWidget* parent)
    : QDialog(parent), m_field(ui::makeChild<QLineEdit>(this)), m_type(ui::makeChild<QComboBox>(this)),
      m_message(ui::makePlainLabel(this, QStringLiteral("entryMessage"))), m_texts(texts) {
    setObjectName(QStringLiteral("addAppDialog"));
    const EntryDialogFrame frame = buildEntryDialogFrame(*this, texts);
    m_field->setFixedWidth(400);
    // A pasted list is taken whole, not cut at the field's usual 32,767 characters.
    m_field->setMaxLength(std::numeric_limits<int>::max());
    frame.fields->addWidget(m_field);
    m_message->setProperty("error", true);
    m_message->hide();
    frame.fields->addWidget(m_message);
    auto* note = ui::makePlainLabel(this);
    note->setProperty("hint", true);
    note->setText(texts.text(QStringLiteral("不区分大小写"), QStringLiteral("Case Insensitive")));
    frame.fields->addWidget(note);
    frame.fields->addSpacing(2);  // 12 with the column's spacing
    auto* typeLabel = ui::makePlainLabel(this);
    typeLabel->setText(texts.text(QStringLiteral("类型"), QStringLiteral("Type")));
    frame.fields->addWidget(typeLabel);
    // The enum value travels as item data, so showHint and add read the type back without relying
    // on its position or translated label.
    for (const x::AppId::Type type : kTypes) m_type->addItem(appIdTypeLabel(type, texts), static_cast<int>(type));
    frame.fields->addWidget(m_type);
    // The items were added before this connection, so the box's move to its first item went
    // unheard; the direct showHint call below sets the first hint.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { showHint(); });
    connect(frame.add, &QPushButton::clicked, this, [this] { add(); });
    showHint();
    m_field->setFocus();
}

void AddAppDialog::showHint() {
    m_field->setPlaceholderText(appIdHint(static_cast<x::AppId::Type>(m_type->currentData().toInt())));
}

void AddAppDialog::add() {
    const auto type = static_cast<x::AppId::Type>(m_type->currentData().toInt());
    QList<x::AppId> apps;
    QList<RefusedEntry> refused;
    for (const QString& line : entryLines(m_field->text())) {
        AppEntryCheck check = checkAppEntry(type, line, m_texts);
        if (check.error) refused.append({line, *check.error});
        else if (check.app) apps.append(std::move(*check.app));
    }
    // One bad line holds back the good ones too. A single refused line with no good one shows just
    // its reason; one refused beside two good ones is named.
    if (!refused.isEmpty()) {
        m_message->setText(refused.size() == 1 && apps.isEmpty() ? refused[0].reason
                                                                 : refusedEntriesText(refused, m_texts));
        m_message->show();
        return;
    }
    if (apps.isEmpty()) return;  // an empty field adds nothing
    // Stored before accept, so the list is there when askAppEntries resumes.
    m_appIds = std::move(apps);
    accept();
}

QCoro::Task<std::optional<QList<x::AppId>>> askAppEntries(QWidget& window, settings::AppLocalizations texts) {
    // Turns null if the dialog is destroyed during the wait, for instance with its parent window;
    // the answer is then none.
    QPointer<AddAppDialog> dialog = ui::makeChild<AddAppDialog>(&window, texts);
    const bool accepted = co_await openUntilClosed(QPointer<QDialog>(dialog.data()));
    std::optional<QList<x::AppId>> value;
    if (dialog) {
        if (accepted) value = dialog->appIds();
        dialog->hide();
        dialog->deleteLater();
    }
    co_return value;
}

} // namespace routing
