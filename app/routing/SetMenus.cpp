/*
 * Builds the items of the set choosers from database rows, keeping the row order. Each item pairs
 * a display label with the stored name, so choosing it adds the same name whatever the language.
 */
#include "SetMenus.h"

#include "SetNames.h"

namespace routing {

namespace {

SetMenuItem displayed(const QString& name, const settings::AppLocalizations& texts) {
    return {displayNameOfSet(name, texts), name};
}

} // namespace

QList<SetMenuItem> largeDomainSetItems(const QList<db::GreatDomainSet>& rows, const settings::AppLocalizations& texts) {
    QList<SetMenuItem> items;
    for (const db::GreatDomainSet& row : rows) {
        // The name comes from the stored configuration, not from the row's name column. A set
        // named A with opposite name B gives two neighbouring items, A then B; an empty opposite
        // name gives none.
        items.append(displayed(QString::fromStdString(row.set.name()), texts));
        if (!row.set.oppositename().empty()) items.append(displayed(QString::fromStdString(row.set.oppositename()), texts));
    }
    return items;
}

QList<SetMenuItem> smallDomainSetItems(const QList<db::AtomicDomainSet>& rows, const settings::AppLocalizations& texts) {
    QList<SetMenuItem> items;
    for (const db::AtomicDomainSet& row : rows) items.append(displayed(row.name, texts));
    return items;
}

// Reads the name from the configuration too, whereas the small and app sets below use the row's
// own name.
QList<SetMenuItem> largeIpSetItems(const QList<db::GreatIpSet>& rows, const settings::AppLocalizations& texts) {
    QList<SetMenuItem> items;
    for (const db::GreatIpSet& row : rows) items.append(displayed(QString::fromStdString(row.greatIpSetConfig.name()), texts));
    return items;
}

QList<SetMenuItem> smallIpSetItems(const QList<db::AtomicIpSet>& rows, const settings::AppLocalizations& texts) {
    QList<SetMenuItem> items;
    for (const db::AtomicIpSet& row : rows) items.append(displayed(row.name, texts));
    return items;
}

QList<SetMenuItem> appSetItems(const QList<db::AppSet>& rows, const settings::AppLocalizations& texts) {
    QList<SetMenuItem> items;
    for (const db::AppSet& row : rows) items.append(displayed(row.name, texts));
    return items;
}

} // namespace routing
