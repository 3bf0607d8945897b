#include "SelectorList.h"

#include "SelectorStore.h"

#include "CoreController.h"
#include "MessageHost.h"

#include <QPointer>

#include <algorithm>

namespace nodes {

SelectorList::SelectorList(SelectorListServices services, QObject* parent) : QObject(parent), m_services(services) {}

QCoro::Task<> SelectorList::load() {
    const quint64 ticket = ++m_loadTicket;
    QPointer<SelectorList> self(this);
    QList<db::HandlerSelector> rows = co_await m_services.store.loadSelectors();
    if (!self || ticket != m_loadTicket) co_return; // gone, or a newer read won
    std::vector<std::shared_ptr<SelectorEdits>> selectors;
    selectors.reserve(static_cast<std::size_t>(rows.size()));
    for (db::HandlerSelector& row : rows) {
        // The row's name is the one the relation tables and the core know it by.
        row.config.set_tag(row.name.toStdString());
        selectors.push_back(makeEdits(std::move(row.config)));
    }
    m_selectors = std::move(selectors);
    m_isLoaded = true;
    emit listChanged();
}

std::shared_ptr<SelectorEdits> SelectorList::find(const QString& name) const {
    const auto at = std::find_if(m_selectors.begin(), m_selectors.end(),
                                 [&](const std::shared_ptr<SelectorEdits>& s) { return s->name() == name; });
    return at == m_selectors.end() ? nullptr : *at;
}

QCoro::Task<> SelectorList::addSelector(QString name) {
    if (find(name)) {
        showDuplicateName();
        co_return;
    }
    x::SelectorConfig config;
    config.set_tag(name.toStdString());
    config.mutable_filter()->set_all(true);
    QPointer<SelectorList> self(this);
    // Stored before it is shown: a row the database refused must not stand as a card, nor
    // reach the core.
    const bool isStored = co_await m_services.store.insertSelector(name, config);
    if (!self) co_return;
    if (!isStored) {
        // Another view stored that name meanwhile: show what is stored.
        showDuplicateName();
        co_await load();
        co_return;
    }
    m_selectors.push_back(makeEdits(config));
    emit listChanged();
    co_await m_services.core.changeSelector(config);
}

QCoro::Task<> SelectorList::deleteSelector(QString name) {
    QPointer<SelectorList> self(this);
    core::CoreController& core = m_services.core;  // the core outlives the page
    co_await m_services.store.deleteSelector(name);
    if (self) {
        const auto gone = std::remove_if(m_selectors.begin(), m_selectors.end(),
                                         [&](const std::shared_ptr<SelectorEdits>& s) { return s->name() == name; });
        m_selectors.erase(gone, m_selectors.end());
        emit listChanged();
    }
    co_await core.removeSelector(name);
    // The rules that sent to it go with it.
    co_await core.sweepReferences();
}

std::shared_ptr<SelectorEdits> SelectorList::makeEdits(x::SelectorConfig config) {
    core::CoreController& core = m_services.core;
    SelectorChanged changed = [&core](const x::SelectorConfig& shown, SelectorChangeKind kind) -> QCoro::Task<> {
        switch (kind) {
        case SelectorChangeKind::selector: return core.changeSelector(shown);
        case SelectorChangeKind::filter: return core.updateSelectorFilter(shown);
        case SelectorChangeKind::balancer:
            return core.updateSelectorBalancer(QString::fromStdString(shown.tag()), shown.balancestrategy());
        }
        return core.changeSelector(shown);
    };
    return std::make_shared<SelectorEdits>(m_services.store, std::move(config), std::move(changed));
}

void SelectorList::showDuplicateName() {
    m_services.messages.showLocalized(QStringLiteral("选择器名称不能重复"),
                                      QStringLiteral("Selector name cannot be duplicated"));
}

} // namespace nodes
