/*
 * Builds the three dialogs of the connection log: adding rules from an entry, the details of a
 * problem entry, and the details of a rejection. Each constructor first calls frame for the window
 * set-up and the column, then adds its parts from top to bottom, and calls placeOver last because
 * centring needs the final size. Entry rows come from addEntryDetails, while the rejection dialog
 * makes its own rows without add buttons.
 */
#include "LogDialogs.h"

#include "DetailItems.h"
#include "EntryDetails.h"
#include "LogColors.h"
#include "LogIcons.h"

#include "AppLocalizations.h"
#include "DialogFrame.h"
#include "MakeChild.h"
#include "Validators.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace logs {
namespace {

constexpr int kContentWidth = 500;
constexpr int kMinimumWidth = 400;

// The dialog's column, at most 500 wide, in the program's frame over the parent's window; a tap
// beside a details dialog closes it.
QVBoxLayout* frame(QDialog& dialog, const char* name, const QString& title, ui::OutsideTap outside,
                   const settings::AppLocalizations& texts) {
    dialog.setObjectName(QString::fromLatin1(name));
    // The dialog deletes itself when closed, so it must be created with new and not kept by a
    // plain pointer afterwards.
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    // A dialog without a parent has no window to be framed over and gets only its title.
    if (QWidget* over = dialog.parentWidget()) ui::frameDialog(dialog, *over->window(), title, texts, outside);
    else dialog.setWindowTitle(title);
    dialog.setMinimumWidth(kMinimumWidth);
    // The 48 is the left and right margin of 24 each, which leaves 500 for the content.
    dialog.setMaximumWidth(kContentWidth + 48);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(6);
    // Kept before release hands the layout to the dialog, so callers can fill the column without
    // owning it.
    QVBoxLayout* shown = column.get();
    dialog.setLayout(column.release());
    return shown;
}

QLabel* heading(QDialog& dialog, QVBoxLayout& column, const QString& text) {
    auto* title = ui::makeChild<QLabel>(&dialog, text);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("cardTitle", true);
    column.addWidget(title);
    return title;
}

QLabel* errorLabel(QDialog& dialog, QVBoxLayout& column, const QString& text, const QColor& color) {
    auto* label = ui::makeChild<QLabel>(&dialog, text);
    label->setObjectName(QStringLiteral("detailError"));
    // The text may come from outside; plain format stops QLabel from reading something like <b> in
    // it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    column.addWidget(label);
    return label;
}

// Sizes the dialog to its content first, since the offset is half of that size. With the parent's
// centre at (500, 400) and a dialog of 548 by 300, whose own centre is (273, 149), the top left
// corner goes to (227, 251).
void placeOver(QDialog& dialog, QWidget* parent) {
    dialog.adjustSize();
    if (parent) dialog.move(parent->window()->geometry().center() - dialog.rect().center());
}

} // namespace

// A tap outside is ignored, so a stray click does not end a series of additions. The add buttons
// are always on here, whatever the entry's error says.
QuickRuleDialog::QuickRuleDialog(const ConnectionLogEntry& entry, ConnectionLog& log,
                                 const settings::AppLocalizations& t, const LogPalette& palette, QWidget* parent)
    : QDialog(parent) {
    const QString title = quickRuleTitle(entry.isDirect(), t);
    QVBoxLayout* column = frame(*this, "quickRuleDialog", title, ui::OutsideTap::ignored, t);
    heading(*this, *column, title);
    addEntryDetails(*column, *this, entry, log, t, EntryDetailOptions{true, palette.primaryText});
    auto* buttons = ui::makeChild<QDialogButtonBox>(this);
    QPushButton* cancel = buttons->addButton(t.text(QStringLiteral("取消"), QStringLiteral("Cancel")),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel has the reject role, so it arrives as rejected; reject then closes the dialog, which
    // also deletes it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    placeOver(*this, parent);
}

// m_offers is settled in the initialiser list because the title, the heading and the add buttons
// all depend on it. The error is searched for the marker text, so words around it do not matter;
// an empty error offers rules.
LogEntryDetails::LogEntryDetails(const ConnectionLogEntry& entry, ConnectionLog& log,
                                 const settings::AppLocalizations& t, const LogPalette& palette, QWidget* parent)
    : QDialog(parent), m_offers(!entry.errorText.contains(QLatin1String(kUnmovableError))) {
    // Without rules to offer it shows the problem's mark in place of a heading, and is named for
    // what it shows.
    const QString title = m_offers ? quickRuleTitle(entry.isDirect(), t)
                                   : t.text(QStringLiteral("连接详情"), QStringLiteral("Connection Details"));
    QVBoxLayout* column = frame(*this, "logEntryDetails", title, ui::OutsideTap::closes, t);
    if (m_offers) {
        heading(*this, *column, title);
    } else {
        auto* mark = ui::makeChild<QLabel>(this);
        mark->setObjectName(QStringLiteral("problemMark"));
        mark->setPixmap(logPixmap(QStringLiteral("problem"), palette.errorText, 32));
        column->addWidget(mark, 0, Qt::AlignHCenter);
    }
    if (!entry.errorText.isEmpty()) errorLabel(*this, *column, entry.errorText, palette.errorText);
    // Tests whether an upload count is present, not its size: a count of 0 still shows the row.
    // Without it the row is left out even if a download count exists; a missing download count
    // reads 0.
    if (entry.up) {
        auto traffic = std::make_unique<QHBoxLayout>();
        traffic->setSpacing(4);
        // The labels are made as children of the dialog at once, so they have an owner before the
        // row joins the column.
        const auto text = [this](const QString& value) {
            auto* label = ui::makeChild<QLabel>(this, value);
            label->setTextFormat(Qt::PlainText);
            return label;
        };
        const auto icon = [this, &palette](const char* name) {
            auto* label = ui::makeChild<QLabel>(this);
            label->setPixmap(logPixmap(QString::fromLatin1(name), palette.primaryText, 16));
            return label;
        };
        auto* title = text(t.text(QStringLiteral("流量统计"), QStringLiteral("Traffic Stats")));
        title->setProperty("hint", true);
        traffic->addWidget(title);
        traffic->addWidget(icon("arrow_up"));
        auto* up = text(QString::number(*entry.up));
        up->setObjectName(QStringLiteral("trafficUp"));
        traffic->addWidget(up);
        traffic->addWidget(icon("arrow_down"));
        auto* down = text(QString::number(entry.down.value_or(0)));
        down->setObjectName(QStringLiteral("trafficDown"));
        traffic->addWidget(down);
        traffic->addStretch(1);
        column->addLayout(traffic.release());  // owned by column
    }
    // Uses the same flag as the heading: without rules to offer the rows still appear, but with no
    // buttons.
    addEntryDetails(*column, *this, entry, log, t, EntryDetailOptions{m_offers, palette.primaryText});
    placeOver(*this, parent);
}

// Takes no ConnectionLog, as nothing here can change a rule. The reason and the address are shown
// even when empty, the other rows only with a value.
RejectDetails::RejectDetails(const RejectLogEntry& entry, const settings::AppLocalizations& t,
                             const LogPalette& palette, QWidget* parent)
    : QDialog(parent) {
    const QString title = t.text(QStringLiteral("拒绝"), QStringLiteral("Reject"));
    QVBoxLayout* column = frame(*this, "rejectDetails", title, ui::OutsideTap::closes, t);
    heading(*this, *column, title);
    errorLabel(*this, *column, entry.reason, palette.errorText);
    column->addWidget(ui::makeChild<DetailItem>(this, t.text(QStringLiteral("地址"), QStringLiteral("Address")), entry.dst, 3));
    if (!entry.domain.isEmpty())
        column->addWidget(ui::makeChild<DetailItem>(
            this, t.text(QStringLiteral("IP -> 域名"), QStringLiteral("IP -> Domain")), entry.domain, 3));
    if (!entry.appId.isEmpty())
        column->addWidget(ui::makeChild<DetailItem>(this, t.text(QStringLiteral("应用"), QStringLiteral("App")), entry.appId, 8));
    // Looked up separately from the App row, since a path may yield no executable name.
    if (const QString name = core::executableNameFromPath(entry.appId); !name.isEmpty())
        column->addWidget(ui::makeChild<DetailItem>(this, t.text(QStringLiteral("应用关键字"), QStringLiteral("App Keyword")), name, 3));
    placeOver(*this, parent);
}

} // namespace logs
