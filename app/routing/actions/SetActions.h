#pragma once

#include "SetLists.h"
#include "SetNames.h"

#include "Rows.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace core {
class MessageHost;
}

namespace db {
class AppDatabase;
}

namespace routing {

// The set pages' writes for the four kinds of domain and IP sets and the app sets. The pages
// pass the lists they show, which the name checks read, and the old name of an edited set (none
// for a new one). Built-in sets are neither renamed nor deleted. A domain or IP set that a large
// set or a custom mode's rule still names is neither renamed nor deleted either: the message
// names the first referrer, and the running core keeps its rules. Every refusal and failure
// writes nothing and answers false.
class SetActions {
public:
    SetActions(db::AppDatabase& database, core::MessageHost& messages);

    QCoro::Task<DomainSetLists> loadDomainSets();
    QCoro::Task<IpSetLists> loadIpSets();
    QCoro::Task<QList<db::AppSet>> loadAppSets();

    QCoro::Task<bool> saveSmallDomainSet(DomainSetLists lists, std::optional<QString> oldName,
                                         db::AtomicDomainSet result);
    // Also refused when its include and exclude lists would reach the set itself.
    QCoro::Task<bool> saveLargeDomainSet(DomainSetLists lists, std::optional<QString> oldName,
                                         x::GreatDomainSetConfig result);
    QCoro::Task<bool> saveSmallIpSet(IpSetLists lists, std::optional<QString> oldName, db::AtomicIpSet result);
    QCoro::Task<bool> saveLargeIpSet(IpSetLists lists, std::optional<QString> oldName, x::GreatIPSetConfig result);
    QCoro::Task<bool> deleteSet(SetKind kind, QString name);
    // Adds a set (`oldName` none) or renames one; an empty name or the set's own name does nothing.
    QCoro::Task<bool> saveAppSet(QList<db::AppSet> sets, std::optional<QString> oldName, QString name);

private:
    // Whether the names may go: not built-in and named by nothing; shows the refusal otherwise.
    QCoro::Task<bool> mayLeave(SetKind kind, QStringList names, std::optional<QString> self);
    void showNameTaken();
    template <typename Write>
    QCoro::Task<bool> write(const QString& operation, Write write);

    db::AppDatabase& m_database;
    core::MessageHost& m_messages;
};

} // namespace routing
