#pragma once

#include "SelectorEdits.h"
#include "SelectorStore.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace core {
class CoreController;
class MessageHost;
} // namespace core

namespace nodes {

struct SelectorListServices {
    SelectorStore store;
    core::CoreController& core;  // the running core hears of each change, when it uses the selector
    core::MessageHost& messages; // the duplicate-name message
};

// The selectors page's list: the rows read when it opened, in stored order, each with its
// editing; added rows are appended and deleted ones removed. It does not follow changes made
// elsewhere. Every change is stored first, then handed to the running core.
class SelectorList final : public QObject {
    Q_OBJECT
public:
    explicit SelectorList(SelectorListServices services, QObject* parent = nullptr);

    // Reads every row again; the list changes when the read is done.
    QCoro::Task<> load();
    bool isLoaded() const { return m_isLoaded; }
    const std::vector<std::shared_ptr<SelectorEdits>>& selectors() const { return m_selectors; }
    std::shared_ptr<SelectorEdits> find(const QString& name) const;

    // A name the list holds, compared as entered, gives the duplicate message and adds nothing.
    QCoro::Task<> addSelector(QString name);
    // The card goes once the row is deleted; a refusal of the core after that is still raised.
    QCoro::Task<> deleteSelector(QString name);

signals:
    void listChanged();

private:
    std::shared_ptr<SelectorEdits> makeEdits(x::SelectorConfig config);
    void showDuplicateName();

    SelectorListServices m_services;
    std::vector<std::shared_ptr<SelectorEdits>> m_selectors;
    quint64 m_loadTicket = 0;
    bool m_isLoaded = false;
};

} // namespace nodes
