/*
 * Shows the sets of one kind, domain or IP: large sets as rows, small ones as chips, and below
 * them an editor for the entries of the selected small set. Clicks change no widget directly: they
 * select or delete through the model, or start an edit that is given the model. What the model
 * then publishes comes back through applyState, which rebuilds the rows, sets the chips and points
 * the editor at the selection. Row numbers sent by the widgets are indexes into the lists of the
 * model's state and are looked up there at the click.
 */
#include "GeoSetsPage.h"

#include "DomainListEditor.h"
#include "IpListEditor.h"
#include "LargeSetRow.h"
#include "SetChipList.h"
#include "SetEditing.h"

#include "SetNames.h"

#include "Card.h"
#include "Detach.h"
#include "MakeChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace routing {

namespace {

// The names as the user sees them, in the order stored. An empty list gives an empty string, so
// its row shows the bare "Include: " or "Exclude: ".
QString joinedNames(const google::protobuf::RepeatedPtrField<std::string>& names,
                    const settings::AppLocalizations& texts) {
    QStringList shown;
    for (const std::string& name : names) shown << displayNameOfSet(QString::fromStdString(name), texts);
    return shown.join(QStringLiteral(", "));
}

// Has no tooltip yet, as that depends on the language: retranslate sets it.
QPushButton* makeTitleAdd(QWidget* parent, const QString& objectName) {
    auto* add = ui::makeChild<QPushButton>(parent, QStringLiteral("+"));
    add->setObjectName(objectName);
    add->setFixedSize(32, 32);
    return add;
}

} // namespace

// Meant for a tooltip, which keeps the line breaks only while the text is plain; markup added here
// would make it rich text and run the lines together.
QString largeSetExplanation(const settings::AppLocalizations& texts) {
    return texts.text(
        QStringLiteral("大集合由小集合或大集合组成。当判断一个域名/IP是否在集合中时，首先会考虑排除集合，如果域名在排除的集"
                       "合中，则域名不在集合中。\n一个集合可以有一个互斥集合。如果一个域名/IP在集合A内，则该域名/IP不在集"
                       "合A的互斥集合内。"),
        QStringLiteral("A large set is composed of small sets or other large sets. When telling whether a domain/IP "
                       "is in the set, the excluded sets are considered first, if the domain is in any of the "
                       "excluded set, then the domain is not in the set. \nA set can have a mutually exclusive set. "
                       "If a domain/IP is in set A, then the domain/IP is not in it's mutually exclusive set."));
}

// The model is built from m_services because services has been moved from by then, so m_services
// must stay declared ahead of m_model. The model is shared, as the edits started from this page
// are given it too.
GeoSetsPage::GeoSetsPage(SetPage kind, RoutingViewServices services, const settings::AppLocalizations& texts,
                         QWidget* parent)
    : QWidget(parent), m_kind(kind), m_services(std::move(services)), m_texts(texts),
      m_model(std::make_shared<SetPageModel>(kind, m_services.sets)),
      m_largeTitle(ui::makePlainLabel(this, QStringLiteral("largeSetsTitle"))),
      m_addLarge(makeTitleAdd(this, QStringLiteral("addLargeSet"))), m_largeRows(nullptr),
      m_smallTitle(ui::makePlainLabel(this, QStringLiteral("smallSetsTitle"))),
      m_addSmall(makeTitleAdd(this, QStringLiteral("addSmallSet"))),
      m_chips(ui::makeChild<SetChipList>(this, texts)), m_editorSlot(nullptr) {
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto titleRow = [&](QLabel* title, QPushButton* add) {
        auto row = std::make_unique<QHBoxLayout>();
        title->setProperty("cardTitle", true);
        row->addWidget(title);
        row->addWidget(add);
        row->addStretch(1);
        column->addLayout(row.release());
    };
    titleRow(m_largeTitle, m_addLarge);
    auto rows = std::make_unique<QVBoxLayout>();
    rows->setSpacing(6);
    // The column owns this layout; the pointer is kept because applyState empties and refills it.
    m_largeRows = rows.get();
    column->addLayout(rows.release());
    titleRow(m_smallTitle, m_addSmall);
    column->addWidget(m_chips);
    auto slot = std::make_unique<QVBoxLayout>();
    m_editorSlot = slot.get();
    // The factor of 1 gives spare height to the entry editor before the rows and chips above it.
    column->addLayout(slot.release(), 1);
    column->addStretch(0);

    connect(m_addLarge, &QPushButton::clicked, this, [this] { addLarge(); });
    connect(m_addSmall, &QPushButton::clicked, this, [this] { addSmall(); });
    connect(m_chips, &SetChipList::chosen, this, [this](int row) {
        const SetPageState& state = m_model->state();
        // The chips were made in the order of the state's small list, so a chip's row is its index
        // there.
        const QString name = isDomain() ? state.domainSets.small.value(row).name : state.ipSets.small.value(row).name;
        m_model->select(name);
    });
    connect(m_chips, &SetChipList::editRequested, this, [this](int row) { editSmall(row); });
    connect(m_chips, &SetChipList::deleteRequested, this, [this](int row) { deleteSmall(row); });
    // Comes after the layouts, since applyState writes to m_largeRows, m_chips and m_editorSlot.
    // The retranslate that follows gives the titles their first text and draws the state the model
    // has now.
    m_stateSub = m_model->states().subscribe([this](const SetPageState& state) { applyState(state); });
    retranslate(texts);
}

void GeoSetsPage::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_chips->retranslate(texts);
    const QString add = texts.text(QStringLiteral("添加"), QStringLiteral("Add"));
    m_addLarge->setToolTip(add);
    m_addSmall->setToolTip(add);
    m_largeTitle->setText(isDomain() ? texts.text(QStringLiteral("域名大集合"), QStringLiteral("Large Domain Set"))
                                     : texts.text(QStringLiteral("IP大集合"), QStringLiteral("Large IP Set")));
    m_largeTitle->setToolTip(largeSetExplanation(texts));
    m_smallTitle->setText(isDomain() ? texts.text(QStringLiteral("域名小集合"), QStringLiteral("Small Domain Set"))
                                     : texts.text(QStringLiteral("IP小集合"), QStringLiteral("Small IP Set")));
    // At most one of the two casts succeeds, and neither does before a first selection, as
    // qobject_cast gives null for null.
    if (auto* domains = qobject_cast<DomainListEditor*>(m_editor)) domains->retranslate(texts);
    if (auto* ranges = qobject_cast<IpListEditor*>(m_editor)) ranges->retranslate(texts);
    // Rows and chips carry translated text of their own, so they are made again from the present
    // state.
    applyState(m_model->state());
}

void GeoSetsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Loading is left to shows made by the application, such as a switch to this page.
    if (!event->spontaneous()) engine::detach(m_model->load(), QStringLiteral("load sets"));
}

QList<LargeSetRow*> GeoSetsPage::largeRows() const {
    QList<LargeSetRow*> rows;
    // Read from the layout, not from the page's children, which still include replaced rows
    // waiting for deleteLater.
    for (int i = 0; i < m_largeRows->count(); ++i)
        if (auto* row = qobject_cast<LargeSetRow*>(m_largeRows->itemAt(i)->widget())) rows << row;
    return rows;
}

void GeoSetsPage::applyState(const SetPageState& state) {
    // The rows are few: rebuilt whole on each state.
    while (m_largeRows->count() > 0) {
        // takeAt hands over the layout item but not its widget, so the item is freed here and the
        // widget separately.
        const std::unique_ptr<QLayoutItem> item(m_largeRows->takeAt(0));
        // Later: a row's own click may be what led here.
        if (QWidget* widget = item->widget()) widget->deleteLater();
    }
    const SetKind largeKind = isDomain() ? SetKind::largeDomain : SetKind::largeIp;
    const QString include = m_texts.text(QStringLiteral("包含："), QStringLiteral("Include: "));
    const QString exclude = m_texts.text(QStringLiteral("排除："), QStringLiteral("Exclude: "));
    const QString deleteTip = m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete"));
    // The index is captured by value and is the set's place in this state's list. Rows are rebuilt
    // with each state, so the numbers they hold match the state last applied.
    const auto addRow = [&](int index, const QString& name, const QString& opposite,
                            const google::protobuf::RepeatedPtrField<std::string>& in,
                            const google::protobuf::RepeatedPtrField<std::string>& ex) {
        QString title = displayNameOfSet(name, m_texts);
        // A set shown as A whose mutually exclusive set is shown as B gets the title "A ↔ B";
        // without one it is just "A".
        if (!opposite.isEmpty()) title += QStringLiteral(" ↔ ") + displayNameOfSet(opposite, m_texts);
        auto* row = ui::makeChild<LargeSetRow>(this, title, include + joinedNames(in, m_texts),
                                               exclude + joinedNames(ex, m_texts), isBuiltInSet(largeKind, name),
                                               deleteTip);
        connect(row, &LargeSetRow::clicked, this, [this, index] { editLarge(index); });
        connect(row, &LargeSetRow::deleteClicked, this, [this, index] { deleteLarge(index); });
        m_largeRows->addWidget(row);
    };
    std::vector<SetChip> chips;
    const SetKind smallKind = isDomain() ? SetKind::smallDomain : SetKind::smallIp;
    const auto addChip = [&](const QString& name) {
        // The selection is optional: while there is none, it equals no name and no chip is marked
        // as selected.
        chips.push_back({displayNameOfSet(name, m_texts), state.selected == name, !isBuiltInSet(smallKind, name), true});
    };
    if (isDomain()) {
        for (int i = 0; i < state.domainSets.large.size(); ++i) {
            const db::GreatDomainSet& set = state.domainSets.large.at(i);
            addRow(i, set.name, QString::fromStdString(set.set.oppositename()), set.set.innames(), set.set.exnames());
        }
        for (const db::AtomicDomainSet& set : state.domainSets.small) addChip(set.name);
    } else {
        // A large IP set shows no mutually exclusive name.
        for (int i = 0; i < state.ipSets.large.size(); ++i) {
            const db::GreatIpSet& set = state.ipSets.large.at(i);
            addRow(i, set.name, QString(), set.greatIpSetConfig.innames(), set.greatIpSetConfig.exnames());
        }
        for (const db::AtomicIpSet& set : state.ipSets.small) addChip(set.name);
    }
    m_chips->setChips(chips);
    showEntries(state.selected);
}

// One editor serves the page. It is made at the first selection, then only told which set to show,
// and hidden rather than deleted when nothing is selected, so m_editor stays valid once set.
void GeoSetsPage::showEntries(const std::optional<QString>& selected) {
    if (!selected) {
        if (m_editor) m_editor->hide();
        return;
    }
    if (!m_editor) {
        // In order labelled and inlineAdd. Where both are on, addEntryHeader makes no header row,
        // because it tests inlineAdd first.
        const EntryEditorOptions options{true, true};
        if (isDomain()) {
            m_editor = ui::makeChild<DomainListEditor>(this, m_services.database, m_services.entries, *selected,
                                                       options, m_texts);
        } else {
            m_editor = ui::makeChild<IpListEditor>(this, m_services.database, m_services.entries, *selected, options,
                                                   m_texts);
        }
        m_editorSlot->addWidget(m_editor);
    } else if (auto* domains = qobject_cast<DomainListEditor*>(m_editor)) {
        domains->showSet(*selected);
    } else if (auto* ranges = qobject_cast<IpListEditor*>(m_editor)) {
        ranges->showSet(*selected);
    }
    // Also brings back an editor that an earlier state without a selection had hidden.
    m_editor->show();
}

// Starts an edit of the set at this row and does not wait for its end. The row is checked against
// the state as it is now, so a number from an older, longer list does nothing.
void GeoSetsPage::editSmall(int row) {
    const SetPageState& state = m_model->state();
    if (isDomain()) {
        if (row < 0 || row >= state.domainSets.small.size()) return;
        const db::AtomicDomainSet set = state.domainSets.small.at(row);
        // A built-in set opens for viewing only.
        const bool showSave = !isBuiltInSet(SetKind::smallDomain, set.name);
        engine::detach(editAtomicDomainSet(m_services, m_model, set, showSave, m_texts),
                       QStringLiteral("editAtomicDomainSet"));
        return;
    }
    if (row < 0 || row >= state.ipSets.small.size()) return;
    const db::AtomicIpSet set = state.ipSets.small.at(row);
    const bool showSave = !isBuiltInSet(SetKind::smallIp, set.name);
    engine::detach(editAtomicIpSet(m_services, m_model, set, showSave, m_texts), QStringLiteral("editAtomicIpSet"));
}

void GeoSetsPage::deleteSmall(int row) {
    const SetPageState& state = m_model->state();
    // value gives a default set for a negative or too large row, where at would assert. Its name
    // is empty, so the one test below covers a bad row as well as a set without a name.
    const QString name = isDomain() ? state.domainSets.small.value(row).name : state.ipSets.small.value(row).name;
    if (name.isEmpty()) return;
    // Goes by name, not by row, so a list that shifts while the deletion runs does not change
    // which set is meant.
    engine::detach(m_model->deleteSet(isDomain() ? SetKind::smallDomain : SetKind::smallIp, name),
                   QStringLiteral("deleteSet"));
}

// Checks the row as editSmall does, but works out no showSave: the editors of large sets are not
// passed one.
void GeoSetsPage::editLarge(int row) {
    const SetPageState& state = m_model->state();
    if (isDomain()) {
        if (row < 0 || row >= state.domainSets.large.size()) return;
        engine::detach(editGreatDomainSet(m_services, m_model, state.domainSets.large.at(row), m_texts),
                       QStringLiteral("editGreatDomainSet"));
        return;
    }
    if (row < 0 || row >= state.ipSets.large.size()) return;
    engine::detach(editGreatIpSet(m_services, m_model, state.ipSets.large.at(row), m_texts),
                   QStringLiteral("editGreatIpSet"));
}

// The large lists' counterpart of deleteSmall, with the same empty-name test for a bad row. The
// row stays on the page until a state without the set is applied.
void GeoSetsPage::deleteLarge(int row) {
    const SetPageState& state = m_model->state();
    const QString name = isDomain() ? state.domainSets.large.value(row).name : state.ipSets.large.value(row).name;
    if (name.isEmpty()) return;
    engine::detach(m_model->deleteSet(isDomain() ? SetKind::largeDomain : SetKind::largeIp, name),
                   QStringLiteral("deleteSet"));
}

void GeoSetsPage::addLarge() {
    if (isDomain()) {
        // The nullopt stands where editLarge passes a set, so the same editor starts without one.
        engine::detach(editGreatDomainSet(m_services, m_model, std::nullopt, m_texts),
                       QStringLiteral("editGreatDomainSet"));
    } else {
        engine::detach(editGreatIpSet(m_services, m_model, std::nullopt, m_texts), QStringLiteral("editGreatIpSet"));
    }
}

void GeoSetsPage::addSmall() {
    if (isDomain()) {
        // Saving is on outright, as there is no set yet whose name could be a built-in one.
        engine::detach(editAtomicDomainSet(m_services, m_model, std::nullopt, true, m_texts),
                       QStringLiteral("editAtomicDomainSet"));
    } else {
        engine::detach(editAtomicIpSet(m_services, m_model, std::nullopt, true, m_texts),
                       QStringLiteral("editAtomicIpSet"));
    }
}

} // namespace routing
