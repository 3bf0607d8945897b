/*
 * Builds the condition parts of a rule editor: inbound tags, domains, IP ranges and apps, the last
 * three each with a field for set tags. Every part works directly on the rule's own repeated
 * fields, which must outlive it; there is no copy to save back. Each edit follows the same order:
 * change the rule, rebuild the shown chips or rows from it, then call the changed callback. The
 * set menus are filled later by detached database reads, which reach their field through a guarded
 * pointer.
 */
#include "ConditionSections.h"

#include "EntryLabels.h"
#include "FieldError.h"
#include "FlowLayout.h"
#include "RemovableEntry.h"
#include "RouterRuleForm.h"
#include "RoutingMessages.h"
#include "RuleConditions.h"
#include "SetNames.h"

#include "Card.h"
#include "Detach.h"
#include "Manager.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace routing {

namespace {

using x::common::geo::Domain;

const QColor kEntryColour(0xe3, 0xe8, 0xf2);
const QColor kSetColour(0xd7, 0xe9, 0xd3);
const QColor kChipText(0x1b, 0x1d, 0x22);

// Regex has no case of its own and takes the default colour, as would any type added later.
QColor groupColour(Domain::Type type) {
    switch (type) {
    case Domain::Plain: return QColor(0x90, 0xca, 0xf9);
    case Domain::RootDomain: return QColor(0xa5, 0xd6, 0xa7);
    case Domain::Full: return QColor(0xff, 0xcc, 0x80);
    default: return QColor(0xce, 0x93, 0xd8);
    }
}

QLabel* makeTitle(QWidget* parent) {
    QLabel* title = ui::makePlainLabel(parent, QStringLiteral("conditionTitle"));
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    return title;
}

QToolButton* makeAddButton(QWidget* parent) {
    auto* add = ui::makeChild<QToolButton>(parent);
    add->setObjectName(QStringLiteral("conditionAdd"));
    add->setText(QStringLiteral("+"));
    add->setProperty("flat", true);
    add->setFixedSize(32, 32);
    return add;
}

QLineEdit* makeInput(QWidget* parent) {
    auto* input = ui::makeChild<QLineEdit>(parent);
    input->setObjectName(QStringLiteral("conditionInput"));
    return input;
}

// The placeholder disappears once text is typed, so the label is also given as the accessible
// name.
void labelInput(QLineEdit& input, const QString& label) {
    input.setPlaceholderText(label);
    input.setAccessibleName(label);
}

// The flow only arranges the chip; the owner is its parent widget. Group labels are made with an
// empty onDelete, as there is nothing to remove behind them.
void addChip(ui::FlowLayout& flow, QWidget* owner, const QString& text, const QColor& colour, std::function<void()> onDelete,
             const settings::AppLocalizations& texts) {
    flow.addWidget(ui::makeChild<RemovableEntry>(owner, text, colour, kChipText, std::move(onDelete), texts));
}

// Adds the large sets as soon as they are read and the small ones after a second read, so the menu
// is usable in between and its order is the order of the reads. The field may be destroyed during
// either wait, hence the check after each. The database is held by reference and must outlive both
// reads.
QCoro::Task<> readDomainSets(db::AppDatabase& database, QPointer<SetTagsField> field, settings::AppLocalizations texts) {
    const db::GreatDomainSetsManager large(database);
    const QList<db::GreatDomainSet> largeRows = co_await large.fetchAll();
    if (!field) co_return;
    field->addMenuGroup(QStringLiteral("域名大集合"), QStringLiteral("Large Domain Set"),
                        largeDomainSetItems(largeRows, texts));
    const db::AtomicDomainSetsManager small(database);
    const QList<db::AtomicDomainSet> smallRows = co_await small.fetchAll();
    if (!field) co_return;
    field->addMenuGroup(QStringLiteral("域名小集合"), QStringLiteral("Small Domain Set"),
                        smallDomainSetItems(smallRows, texts));
}

// Works in the same two steps as the domain sets: large sets first, then small ones, with the
// field checked again after each wait.
QCoro::Task<> readIpSets(db::AppDatabase& database, QPointer<SetTagsField> field, settings::AppLocalizations texts) {
    const db::GreatIpSetsManager large(database);
    const QList<db::GreatIpSet> largeRows = co_await large.fetchAll();
    if (!field) co_return;
    field->addMenuGroup(QStringLiteral("IP大集合"), QStringLiteral("Large IP Set"), largeIpSetItems(largeRows, texts));
    const db::AtomicIpSetsManager small(database);
    const QList<db::AtomicIpSet> smallRows = co_await small.fetchAll();
    if (!field) co_return;
    field->addMenuGroup(QStringLiteral("IP小集合"), QStringLiteral("Small IP Set"), smallIpSetItems(smallRows, texts));
}

// There is only one kind of app set, so the group has no title and its items go straight into the
// menu instead of a submenu.
QCoro::Task<> readAppSets(db::AppDatabase& database, QPointer<SetTagsField> field, settings::AppLocalizations texts) {
    const db::AppSetsManager sets(database);
    const QList<db::AppSet> rows = co_await sets.fetchAll();
    if (field) field->addMenuGroup({}, {}, appSetItems(rows, texts));
}

} // namespace

// Keeps a reference to the caller's tag list and edits it in place, so the list must outlive the
// field. Until a menu group arrives only the existing tags are shown.
SetTagsField::SetTagsField(TagList& tags, Changed changed, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_tags(tags), m_changed(std::move(changed)), m_texts(texts) {
    m_flow = std::make_unique<ui::FlowLayout>(10).release();
    setLayout(m_flow);
    refresh();
}

// Both titles are stored, not one chosen text, so that the menu can be rebuilt in another
// language.
void SetTagsField::addMenuGroup(QString zh, QString en, QList<SetMenuItem> items) {
    m_groups.append({std::move(zh), std::move(en), std::move(items)});
    refresh();
}

// Rebuilds the whole field from the tag list: a chip for each tag, then the add button with a
// fresh menu. It runs after every change of tags, groups or language.
void SetTagsField::refresh() {
    m_flow->clear();
    // Reset before the early return below, so the pointer never refers to the button of an earlier
    // round.
    m_add = nullptr;
    for (const std::string& tag : m_tags) {
        const QString name = QString::fromStdString(tag);
        // The chip shows the display name, but the lambda keeps the stored tag, since that is what
        // the rule holds and what must be removed.
        addChip(*m_flow, this, displayNameOfSet(name, m_texts), kSetColour,
                [this, name] {
                    removeFirstEqual(m_tags, name);
                    refresh();
                    m_changed();
                },
                m_texts);
    }
    // The add button waits for the first table read.
    if (m_groups.isEmpty()) return;
    m_add = makeAddButton(this);
    // Replaces the name set by makeAddButton, which tells this button apart from those that add
    // typed entries.
    m_add->setObjectName(QStringLiteral("setAdd"));
    // A press opens the menu at once; this button has no click action of its own.
    m_add->setPopupMode(QToolButton::InstantPopup);
    rebuildMenu();
    m_flow->addWidget(m_add);
}

void SetTagsField::rebuildMenu() {
    // The menu belongs to the button, so it goes when refresh replaces the button.
    auto* menu = ui::makeChild<QMenu>(m_add);
    for (const Group& group : m_groups) {
        QMenu* target = menu;
        // A titled group gets its own submenu; an untitled one puts its items directly into the
        // top menu.
        if (!group.zh.isEmpty()) target = menu->addMenu(m_texts.text(group.zh, group.en));
        for (const SetMenuItem& item : group.items) {
            const QString name = item.name;
            QAction* action = target->addAction(item.label);
            // The name is captured by value because the loop's item reference would not be valid
            // when the action fires. The tag goes to the end of the list, and the chips are
            // rebuilt before the owner is told.
            connect(action, &QAction::triggered, this, [this, name] {
                m_tags.Add(name.toStdString());
                refresh();
                m_changed();
            });
        }
    }
    ui::setButtonMenu(*m_add, *menu);
}

void SetTagsField::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    refresh();
}

// Unlike the other parts, this one keeps its half-typed text in the form model, so the text is
// known outside the widget before it is added as a tag.
InboundCondition::InboundCondition(RouterRuleFormModel& form, Changed changed, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : QWidget(parent), m_form(form), m_changed(std::move(changed)), m_texts(texts) {
    setObjectName(QStringLiteral("inboundCondition"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_title = makeTitle(this);
    column->addWidget(m_title);
    auto chips = std::make_unique<ui::FlowLayout>(10);
    m_flow = chips.get();
    column->addLayout(chips.release());
    auto row = std::make_unique<QHBoxLayout>();
    m_input = makeInput(this);
    // textEdited fires for typing only, not for setText, so refresh can write the input without
    // calling back into the form.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) { m_form.setInboundText(text); });
    row->addWidget(m_input, 1);
    QToolButton* add = makeAddButton(this);
    connect(add, &QToolButton::clicked, this, [this] {
        // A refused tag leaves the input as it is, and the owner isn't notified.
        if (!addInboundTag(m_form.rule(), m_input->text())) return;
        // Only the form's text is emptied here; the refresh that follows carries the empty text
        // over to the input.
        m_form.setInboundText({});
        refresh();
        m_changed();
    });
    row->addWidget(add);
    column->addLayout(row.release());
    setLayout(column.release());
    retranslate(texts);
}

void InboundCondition::refresh() {
    m_flow->clear();
    for (const std::string& tag : m_form.rule().inboundtags()) {
        const QString text = QString::fromStdString(tag);
        addChip(*m_flow, this, text, kEntryColour,
                [this, text] {
                    // Removal goes by value, not by position, so a chip doesn't depend on the
                    // index it had when it was drawn.
                    removeFirstEqual(*m_form.rule().mutable_inboundtags(), text);
                    refresh();
                    m_changed();
                },
                m_texts);
    }
    // Written only when different, because setText moves the cursor to the end and would disturb
    // typing.
    if (m_input->text() != m_form.inboundText()) m_input->setText(m_form.inboundText());
}

void InboundCondition::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    const QString inbound = texts.text(QStringLiteral("入站"), QStringLiteral("Inbound"));
    m_title->setText(inbound);
    labelInput(*m_input, inbound);
    refresh();
}

// Takes the two lists instead of a whole rule, so the same part can serve any pair of domain and
// tag lists.
DomainCondition::DomainCondition(google::protobuf::RepeatedPtrField<Domain>& domains, TagList& tags,
                                 db::AppDatabase& database, Changed changed, const settings::AppLocalizations& texts,
                                 QWidget* parent)
    : QWidget(parent), m_domains(domains), m_changed(std::move(changed)), m_texts(texts) {
    setObjectName(QStringLiteral("domainCondition"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_title = makeTitle(this);
    column->addWidget(m_title);
    auto chips = std::make_unique<ui::FlowLayout>(10);
    m_flow = chips.get();
    column->addLayout(chips.release());
    auto row = std::make_unique<QHBoxLayout>();
    m_type = ui::makeChild<QComboBox>(this);
    m_type->setObjectName(QStringLiteral("domainType"));
    m_type->setFixedWidth(120);
    // The type is stored as item data and the text left empty; retranslate fills in the labels,
    // and add() reads the type back from the data, whatever the language.
    for (Domain::Type type : {Domain::Plain, Domain::Regex, Domain::RootDomain, Domain::Full})
        m_type->addItem(QString(), static_cast<int>(type));
    row->addWidget(m_type);
    m_input = makeInput(this);
    row->addWidget(m_input, 1);
    m_add = makeAddButton(this);
    connect(m_add, &QToolButton::clicked, this, &DomainCondition::add);
    connect(m_input, &QLineEdit::returnPressed, this, &DomainCondition::add);
    row->addWidget(m_add);
    column->addLayout(row.release());
    m_error = makeFieldError(this, QStringLiteral("domainError"));
    column->addWidget(m_error);
    m_setTitle = makeTitle(this);
    column->addWidget(m_setTitle);
    // Goes through m_changed because the parameter has already been moved from.
    m_sets = ui::makeChild<SetTagsField>(this, tags, [this] { m_changed(); }, texts);
    column->addWidget(m_sets);
    setLayout(column.release());
    // Started only after the field exists. The guarded pointer lets the read end quietly if this
    // part is closed first.
    engine::detach(readDomainSets(database, QPointer<SetTagsField>(m_sets), texts), QStringLiteral("DomainSetChooser"));
    // Comes last because it writes all the labels and then refreshes, which needs every widget
    // above.
    retranslate(texts);
}

// The error is updated on each attempt, so a valid entry also clears an earlier message. Without a
// resulting domain the typed text stays for correction, and neither the chips nor the owner hear
// of it.
void DomainCondition::add() {
    const auto type = static_cast<Domain::Type>(m_type->currentData().toInt());
    const DomainEntryCheck check = addDomain(m_domains, type, m_input->text(), m_texts);
    showFieldError(*m_error, check.error);
    if (!check.domain) return;
    m_input->clear();
    refresh();
    m_changed();
}

// Draws each type as a label chip followed by its entries in a lighter shade of the same colour.
// The groups hold positions in m_domains, not values: a group with positions 0 and 2 shows the
// first and third domain.
void DomainCondition::refresh() {
    m_flow->clear();
    for (const DomainChipGroup& group : domainChipsByType(m_domains, m_texts)) {
        addChip(*m_flow, this, group.label, groupColour(group.type), {}, m_texts);
        for (qsizetype position : group.positions) {
            // A copy, not a reference: the delete lambda needs the value later, when the list may
            // have changed.
            const Domain domain = m_domains.Get(static_cast<int>(position));
            addChip(*m_flow, this, QString::fromStdString(domain.value()), groupColour(group.type).lighter(125),
                    [this, domain] {
                        removeFirstEqual(m_domains, domain);
                        refresh();
                        m_changed();
                    },
                    m_texts);
        }
    }
}

void DomainCondition::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    const QString domain = texts.text(QStringLiteral("域名"), QStringLiteral("Domain"));
    m_title->setText(domain);
    labelInput(*m_input, domain);
    m_setTitle->setText(texts.text(QStringLiteral("域名集合"), QStringLiteral("Domain Set")));
    // The labels are replaced in place, found from each item's stored type, so the chosen type
    // stays selected.
    for (int i = 0; i < m_type->count(); ++i)
        m_type->setItemText(i, domainTypeLabel(static_cast<Domain::Type>(m_type->itemData(i).toInt()), texts));
    m_sets->retranslate(texts);
    refresh();
}

// Edits both the destination ranges and the destination IP tags of the rule, and keeps a reference
// to it, so the rule must outlive this part.
IpCondition::IpCondition(x::RuleConfig& rule, db::AppDatabase& database, Changed changed,
                         const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_rule(rule), m_changed(std::move(changed)), m_texts(texts) {
    setObjectName(QStringLiteral("ipCondition"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* title = makeTitle(this);
    title->setText(QStringLiteral("IP"));
    column->addWidget(title);
    auto chips = std::make_unique<ui::FlowLayout>(10);
    m_flow = chips.get();
    column->addLayout(chips.release());
    auto row = std::make_unique<QHBoxLayout>();
    m_input = makeInput(this);
    m_input->setPlaceholderText(QStringLiteral("10.0.0.0/24"));
    m_input->setAccessibleName(QStringLiteral("IP"));
    row->addWidget(m_input, 1);
    m_add = makeAddButton(this);
    // Shared by the button and the Enter key. It captures this, so it may use m_error although
    // that label is created further down; it only runs after the constructor has finished.
    const auto addRange = [this] {
        // An empty field adds nothing and says nothing; anything else that is no range is refused aloud.
        if (m_input->text().isEmpty()) return;
        const bool added = addDestinationCidr(m_rule, m_input->text());
        // Passing no error after a successful add clears the message of an earlier refusal.
        showFieldError(*m_error, added ? std::nullopt : std::optional(messages::invalidCidr(m_texts)));
        if (!added) return;
        m_input->clear();
        refresh();
        m_changed();
    };
    connect(m_add, &QToolButton::clicked, this, addRange);
    connect(m_input, &QLineEdit::returnPressed, this, addRange);
    row->addWidget(m_add);
    column->addLayout(row.release());
    m_error = makeFieldError(this, QStringLiteral("ipError"));
    column->addWidget(m_error);
    m_setTitle = makeTitle(this);
    column->addWidget(m_setTitle);
    // The field edits the rule's own tag list, so no step is needed to copy the chosen sets back.
    m_sets = ui::makeChild<SetTagsField>(this, *m_rule.mutable_dstiptags(), [this] { m_changed(); }, texts);
    column->addWidget(m_sets);
    setLayout(column.release());
    engine::detach(readIpSets(database, QPointer<SetTagsField>(m_sets), texts), QStringLiteral("IpSetMenu"));
    retranslate(texts);
}

void IpCondition::refresh() {
    m_flow->clear();
    // The ranges are kept in the rule as text and shown exactly as stored; the same text is the
    // key for removing one.
    for (const std::string& cidr : m_rule.dstcidrs()) {
        const QString text = QString::fromStdString(cidr);
        addChip(*m_flow, this, text, kEntryColour,
                [this, text] {
                    removeFirstEqual(*m_rule.mutable_dstcidrs(), text);
                    refresh();
                    m_changed();
                },
                m_texts);
    }
}

// The heading and placeholder are the same in both languages and were set once, so only the set
// title, the sets field and the chips are renewed.
void IpCondition::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_setTitle->setText(texts.text(QStringLiteral("IP集合"), QStringLiteral("IP Set")));
    m_sets->retranslate(texts);
    refresh();
}

// Shows each app as a row with its value, match type and delete button, instead of a chip. The
// choice and text below the rows make a new entry, and the set tags are edited in the same rule.
AppCondition::AppCondition(x::RuleConfig& rule, db::AppDatabase& database, Changed changed,
                           const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_rule(rule), m_changed(std::move(changed)), m_texts(texts) {
    setObjectName(QStringLiteral("appCondition"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_title = makeTitle(this);
    column->addWidget(m_title);
    // The rows get a container of their own, so that refresh can remove all its children without
    // touching the title or the input line.
    m_rows = ui::makeChild<QWidget>(this);
    auto rows = std::make_unique<QVBoxLayout>();
    rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setLayout(rows.release());
    column->addWidget(m_rows);
    auto row = std::make_unique<QHBoxLayout>();
    m_type = ui::makeChild<QComboBox>(this);
    m_type->setObjectName(QStringLiteral("appType"));
    m_type->setFixedWidth(120);
    for (x::AppId::Type type : {x::AppId::Keyword, x::AppId::Prefix, x::AppId::Exact})
        m_type->addItem(QString(), static_cast<int>(type));
    row->addWidget(m_type);
    m_input = makeInput(this);
    row->addWidget(m_input, 1);
    QToolButton* add = makeAddButton(this);
    connect(add, &QToolButton::clicked, this, [this] {
        const auto type = static_cast<x::AppId::Type>(m_type->currentData().toInt());
        // There is no error label here: a refused entry simply leaves the typed text in place.
        if (!addAppId(m_rule, type, m_input->text())) return;
        m_input->clear();
        refresh();
        m_changed();
    });
    row->addWidget(add);
    column->addLayout(row.release());
    m_setTitle = makeTitle(this);
    column->addWidget(m_setTitle);
    m_sets = ui::makeChild<SetTagsField>(this, *m_rule.mutable_apptags(), [this] { m_changed(); }, texts);
    column->addWidget(m_sets);
    setLayout(column.release());
    engine::detach(readAppSets(database, QPointer<SetTagsField>(m_sets), texts), QStringLiteral("AppSetMenu"));
    retranslate(texts);
}

void AppCondition::refresh() {
    // Only direct children, the rows themselves, are removed; their labels and buttons go with
    // them.
    for (QWidget* old : m_rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop, and until then a hidden row takes no space in the
        // layout, so old and new rows don't show together.
        old->hide();
        old->deleteLater();  // a row's own delete button may have led here
    }
    for (const x::AppId& app : m_rule.appids()) {
        auto* row = ui::makeChild<QWidget>(m_rows);
        auto line = std::make_unique<QHBoxLayout>();
        line->setContentsMargins(0, 0, 0, 0);
        auto text = std::make_unique<QVBoxLayout>();
        QLabel* value = ui::makePlainLabel(row, QStringLiteral("appValue"));
        value->setText(QString::fromStdString(app.value()));
        text->addWidget(value);
        QLabel* type = ui::makePlainLabel(row, QStringLiteral("appTypeLabel"));
        type->setProperty("hint", true);
        type->setText(appIdTypeLabel(app.type(), m_texts));
        text->addWidget(type);
        line->addLayout(text.release(), 1);
        auto* remove = ui::makeChild<QToolButton>(row);
        remove->setProperty("flat", true);
        remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        remove->setToolTip(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
        // The whole entry is captured by value, so removal compares against a copy that stays
        // valid while the rule's list changes.
        connect(remove, &QToolButton::clicked, this, [this, app] {
            removeFirstEqual(*m_rule.mutable_appids(), app);
            refresh();
            m_changed();
        });
        line->addWidget(remove);
        row->setLayout(line.release());
        m_rows->layout()->addWidget(row);
    }
}

// Renews the titles, the type labels and the sets field, then rebuilds the rows, whose type labels
// and delete tips depend on the language too.
void AppCondition::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    const QString app = texts.text(QStringLiteral("应用"), QStringLiteral("App"));
    m_title->setText(app);
    labelInput(*m_input, app);
    m_setTitle->setText(texts.text(QStringLiteral("应用集合"), QStringLiteral("App Set")));
    for (int i = 0; i < m_type->count(); ++i)
        m_type->setItemText(i, appIdTypeLabel(static_cast<x::AppId::Type>(m_type->itemData(i).toInt()), texts));
    m_sets->retranslate(texts);
    refresh();
}

} // namespace routing
