#include "SubscriptionConfirmDialog.h"

#include "FetchedAddress.h"
#include "LanguageController.h"

#include "Card.h"
#include "DialogFit.h"
#include "DialogFrame.h"

#include "SharedPromise.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {
namespace {

using Answer = std::shared_ptr<engine::SharedPromise<bool>>;

std::unique_ptr<QLabel> plainLabel(const QString& text, const QString& objectName) {
    auto label = std::make_unique<QLabel>();
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The dialog belongs to parent and deletes itself once closed; answer gets its result, or no
// when it goes away unanswered.
void openDialog(QWidget& parent, const settings::AppLocalizations& texts, const QString& name, const QString& url,
                const Answer& answer) {
    auto owned = std::make_unique<QDialog>(&parent);
    QDialog* dialog = owned.release();
    dialog->setObjectName(QStringLiteral("subscriptionConfirmDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = texts.text(QStringLiteral("添加订阅"), QStringLiteral("Add Subscription"));
    ui::frameDialog(*dialog, *parent.window(), title, texts);

    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto heading = plainLabel(title, QStringLiteral("subscriptionConfirmTitle"));
    heading->setProperty("cardTitle", true);
    column->addWidget(heading.release());
    column->addWidget(plainLabel(texts.text(QStringLiteral("是否添加此订阅？"), QStringLiteral("Add this subscription?")),
                                 QStringLiteral("question"))
                          .release());
    // A link may carry a name and an address of any length: they wrap anywhere, and scroll
    // where the window has no room for them.
    auto form = std::make_unique<QFormLayout>();
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(texts.text(QStringLiteral("名称"), QStringLiteral("Name")),
                 plainLabel(ui::breakableText(name), QStringLiteral("subscriptionName")).release());
    form->addRow(texts.text(QStringLiteral("地址"), QStringLiteral("Address")),
                 plainLabel(ui::breakableText(url), QStringLiteral("subscriptionUrl")).release());
    // Letters of another script can pass for a known name, and "known.example@other.example"
    // fetches from other.example: the host as it is looked up, and the rest set apart.
    const FetchedAddress fetched = fetchedAddressOf(url);
    const QString server = fetched.asciiHost == fetched.host
                               ? fetched.host
                               : fetched.host + QStringLiteral(" (") + fetched.asciiHost + QLatin1Char(')');
    form->addRow(texts.text(QStringLiteral("服务器"), QStringLiteral("Server")),
                 plainLabel(ui::breakableText(server), QStringLiteral("subscriptionServer")).release());
    if (!fetched.userInfo.isEmpty())
        form->addRow(texts.text(QStringLiteral("“@”之前（不是服务器）"), QStringLiteral("Before \"@\" (not the server)")),
                     plainLabel(ui::breakableText(fetched.userInfo), QStringLiteral("subscriptionUserInfo")).release());
    auto fields = std::make_unique<QWidget>();
    fields->setLayout(form.release());
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setObjectName(QStringLiteral("subscriptionFields"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(fields.release());
    QScrollArea& fieldScroll = *scroll;
    column->addWidget(scroll.release(), 1);

    auto buttons = std::make_unique<QHBoxLayout>();
    buttons->addStretch();
    auto cancel = std::make_unique<QPushButton>(texts.text(QStringLiteral("取消"), QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(cancel.get(), &QPushButton::clicked, dialog, &QDialog::reject);
    auto add = std::make_unique<QPushButton>(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    add->setObjectName(QStringLiteral("addButton"));
    QObject::connect(add.get(), &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel.release());
    buttons->addWidget(add.release());
    column->addLayout(buttons.release());
    dialog->setLayout(column.release());
    ui::fitDialogToContent(*dialog, *parent.window(), fieldScroll, 450);

    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer](int result) { answer->setValue(result == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer->setValue(false); });
    dialog->open();
}

} // namespace

SubscriptionConfirmDialog::SubscriptionConfirmDialog(QWidget& parent, const settings::LanguageController& language)
    : m_parent(&parent), m_language(language) {}

QCoro::Task<bool> SubscriptionConfirmDialog::confirmAddSubscription(const QString& name, const QString& url) {
    if (!m_parent) co_return false;
    const Answer answer = std::make_shared<engine::SharedPromise<bool>>();
    openDialog(*m_parent, m_language.localizations(), name, url, answer);
    // Nothing of this object is used after the wait: it may be gone by then.
    const bool added = co_await answer->wait();
    co_return added;
}

} // namespace shell
