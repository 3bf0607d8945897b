/*
 * Builds the form for one DNS rule and keeps its widgets in step with a model that holds the
 * actual state. User input goes into the model first, and render() then redraws from it; typing in
 * the name box is the exception, as it updates the model without a redraw. The constructor creates
 * the widgets, calls retranslate() for texts and a first render, and starts a detached read of the
 * DNS servers whose result arrives later through serversRead(). The domain panel edits the model's
 * rule directly and reports back through conditionsChanged(). buildDnsRule() asks the model for
 * the finished rule and redraws, so that its errors become visible.
 */
#include "DnsRuleFormView.h"

#include "CollapsibleSection.h"
#include "FieldError.h"
#include "ConditionSections.h"

#include "BuiltInNameTexts.h"
#include "Card.h"
#include "Detach.h"
#include "MakeChild.h"
#include "MenuPlacement.h"
#include "Manager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace routing {

namespace {

// A check box drawn by the style, ticked or empty, as the type button's icon.
QIcon checkBoxIcon(const QWidget& widget, bool ticked) {
    QPixmap pixmap(18, 18);
    // A new pixmap has undefined contents, so it must be cleared before the style draws on it, or
    // noise would show around the box.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = pixmap.rect();
    option.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    option.palette = widget.palette();
    widget.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &widget);
    return QIcon(pixmap);
}

// Runs detached, so the form may be closed while the read is waiting. The QPointer turns null in
// that case and the rows are dropped; the database reference has no such guard and must outlive
// the read.
QCoro::Task<> readServers(db::AppDatabase& database, QPointer<DnsRuleFormView> form) {
    const db::DnsServersManager servers(database);
    const QList<db::DnsServer> rows = co_await servers.fetchAll();
    if (form) form->serversRead(rows);
}

} // namespace

DnsRuleFormView::DnsRuleFormView(db::AppDatabase& database, const std::optional<x::DnsRuleConfig>& edited,
                                 const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_model(edited), m_texts(texts) {
    setObjectName(QStringLiteral("dnsRuleForm"));
    setMinimumWidth(400);
    auto column = std::make_unique<QVBoxLayout>();
    m_nameLabel = ui::makePlainLabel(this);
    column->addWidget(m_nameLabel);
    m_name = ui::makeChild<QLineEdit>(this);
    m_name->setObjectName(QStringLiteral("dnsRuleName"));
    m_name->setText(m_model.nameText());
    // textEdited fires for typing but not for setText(), so filling in the initial name above does
    // not count as an edit. There is no render here, so a shown name error stays until the next
    // one.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setNameText(text); });
    column->addWidget(m_name);
    m_nameError = makeFieldError(this, QStringLiteral("dnsRuleNameError"));
    column->addWidget(m_nameError);
    m_serverLabel = ui::makePlainLabel(this);
    column->addWidget(m_serverLabel);
    m_server = ui::makeChild<QComboBox>(this);
    m_server->setObjectName(QStringLiteral("dnsRuleServer"));
    // The item index doubles as an index into the model's servers, because render() adds one item
    // per server in the same order. The range check covers -1 and a list that has become shorter.
    // What is stored is the server's name, not its position.
    connect(m_server, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_model.servers().size()) m_model.chooseServer(m_model.servers()[index].name);
        render();
    });
    column->addWidget(m_server);
    m_serverError = makeFieldError(this, QStringLiteral("dnsRuleServerError"));
    column->addWidget(m_serverError);
    m_heading = ui::makePlainLabel(this);
    m_heading->setProperty("cardTitle", true);
    column->addWidget(m_heading);
    m_count = ui::makePlainLabel(this, QStringLiteral("enabledConditions"));
    m_count->setWordWrap(true);
    column->addWidget(m_count);

    m_types = ui::makeChild<QToolButton>(this);
    m_types->setObjectName(QStringLiteral("dnsTypeCondition"));
    m_types->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_types->setPopupMode(QToolButton::InstantPopup);
    m_types->setProperty("flat", true);
    m_typeMenu = ui::makeChild<QMenu>(m_types);
    // Each action carries its type as data, which render() reads back to set the tick. The click
    // handler listens to triggered, which setChecked() does not emit, so redrawing the ticks
    // cannot loop back into the model.
    for (const auto& [type, name] : {std::pair{x::DnsType_A, "DnsType_A"}, std::pair{x::DnsType_AAAA, "DnsType_AAAA"}}) {
        QAction* action = m_typeMenu->addAction(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setData(static_cast<int>(type));
        const x::DnsType which = type;
        connect(action, &QAction::triggered, this, [this, which](bool ticked) {
            m_model.setTypeIncluded(which, ticked);
            conditionsChanged();
        });
    }
    ui::setButtonMenu(*m_types, *m_typeMenu);
    column->addWidget(m_types, 0, Qt::AlignLeft);

    // The panel keeps references to the domain and tag fields inside the model's rule, so its
    // edits land there without a copy step, and the rule must stay at the same address while the
    // panel is in use. The callback reads m_domain, so it can run only after this assignment.
    m_domain = std::make_unique<DomainCondition>(*m_model.rule().mutable_domains(), *m_model.rule().mutable_domaintags(),
                                                 database, [this] { conditionsChanged(); }, texts)
                   .release();
    m_domainSection = ui::makeChild<CollapsibleSection>(this, m_domain);
    // The open state is kept in this form: the section reports the click, the flag flips, and
    // render() passes the new state back to it.
    connect(m_domainSection, &CollapsibleSection::toggled, this, [this] {
        m_isDomainExpanded = !m_isDomainExpanded;
        render();
    });
    column->addWidget(m_domainSection);
    // The stretch takes up spare height, so the fields stay together at the top.
    column->addStretch(1);
    setLayout(column.release());
    // This has to follow the creation of all widgets, since it sets their texts and ends in
    // render(), which touches nearly all of them.
    retranslate(texts);
    // The form is usable before the servers arrive; serversRead() fills the box when they do.
    engine::detach(readServers(database, QPointer<DnsRuleFormView>(this)), QStringLiteral("DnsRuleForm servers"));
}

// Renders after the model has tried to build, whether or not a rule came out, so that name and
// server errors appear next to their fields. An empty result means there is no rule to save.
std::optional<x::DnsRuleConfig> DnsRuleFormView::buildDnsRule() {
    std::optional<x::DnsRuleConfig> rule = m_model.buildDnsRule();
    render();
    return rule;
}

void DnsRuleFormView::serversRead(const QList<db::DnsServer>& rows) {
    m_model.serversLoaded(rows);
    render();
}

// The model must recount first, because render() shows its count and its enabled flags. Both the
// type menu and the domain panel end up here after a change.
void DnsRuleFormView::conditionsChanged() {
    m_model.refreshEnabledConditions();
    m_domain->refresh();
    render();
}

// m_texts is replaced before render(), which takes the server names, errors and count line from
// it. Typed input is left as it is.
void DnsRuleFormView::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_nameLabel->setText(texts.text(QStringLiteral("规则名称"), QStringLiteral("Rule Name")));
    m_serverLabel->setText(texts.text(QStringLiteral("DNS服务器"), QStringLiteral("DNS Server")));
    m_heading->setText(texts.text(QStringLiteral("条件"), QStringLiteral("Condition")));
    m_types->setText(texts.text(QStringLiteral("DNS类型"), QStringLiteral("DNS Type")));
    m_types->setToolTip(texts.text(
        QStringLiteral("被勾选时，该条件启用。只有当一个DNS请求的类型是选中的类型时，条件成立"),
        QStringLiteral("If checked, then this condition is enabled. The condition is true only when the type of a dns "
                       "query is in the selected type.")));
    m_domainSection->setTitle(texts.text(QStringLiteral("域名"), QStringLiteral("Domain")));
    m_domain->retranslate(texts);
    render();
}

// Redraws everything that depends on the model and can be called at any time after construction.
void DnsRuleFormView::render() {
    {
        // Clearing and refilling the box changes its current index several times; the blocker
        // keeps these steps from being signalled. Its scope ends with the block, so later user
        // choices are reported again.
        const QSignalBlocker quiet(m_server);
        m_server->clear();
        int chosen = -1;
        for (int i = 0; i < m_model.servers().size(); ++i) {
            m_server->addItem(core::displayNameOfBuiltIn(core::BuiltInName::dnsServer, m_model.servers()[i].name, m_texts));
            // Compares stored names, not the displayed ones, which may be translated. With servers
            // a, b, c and b chosen, the result is 1; with duplicates the first match wins. If
            // nothing matches, it stays -1 and the box shows no selection.
            if (m_model.chosenServer() == m_model.servers()[i].name && chosen < 0) chosen = i;
        }
        m_server->setCurrentIndex(chosen);
    }
    showFieldError(*m_nameError, m_model.nameError(m_texts));
    showFieldError(*m_serverError, m_model.serverError(m_texts));
    const QString count = QLocale(m_texts.localeName()).toString(m_model.enabledConditionCount());
    m_count->setText(m_texts.text(QStringLiteral("当所有条件成立或该规则没有任何条件启用时，规则匹配。"),
                                  QStringLiteral("When all conditions match or there is no condition enabled, a dns "
                                                 "rule matches.")) +
                     QStringLiteral("\n\n") +
                     m_texts.text(QStringLiteral("已启用的条件: "), QStringLiteral("Enabled conditions: ")) + count);
    for (QAction* action : m_typeMenu->actions())
        action->setChecked(m_model.isTypeIncluded(static_cast<x::DnsType>(action->data().toInt())));
    // The icon is a picture painted with the current palette, so it is made anew on each render.
    // Its tick tells whether the type condition is enabled; clicking the button just opens the
    // menu.
    m_types->setIcon(checkBoxIcon(*m_types, m_model.isDnsTypeEnabled()));
    m_domainSection->setExpanded(m_isDomainExpanded);
    // The filled mark is separate from the open state, so a collapsed panel can still show that it
    // holds an active condition.
    m_domainSection->setFilled(m_model.isDomainEnabled());
}

} // namespace routing
