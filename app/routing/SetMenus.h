#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

namespace settings {
class AppLocalizations;
}

namespace routing {

// One item of a set menu: what it shows and the name that choosing it adds.
struct SetMenuItem {
    QString label;
    QString name;
    bool operator==(const SetMenuItem&) const = default;
};

// The domain set chooser: each large set's name, then its opposite name when it has one; and
// the small sets. Labels are display names, the names added are the stored ones.
QList<SetMenuItem> largeDomainSetItems(const QList<db::GreatDomainSet>& rows, const settings::AppLocalizations& texts);
QList<SetMenuItem> smallDomainSetItems(const QList<db::AtomicDomainSet>& rows, const settings::AppLocalizations& texts);
// The IP and app set menus of the rule conditions, labelled by display name as well; a large IP
// set offers its own name only, never an opposite name.
QList<SetMenuItem> largeIpSetItems(const QList<db::GreatIpSet>& rows, const settings::AppLocalizations& texts);
QList<SetMenuItem> smallIpSetItems(const QList<db::AtomicIpSet>& rows, const settings::AppLocalizations& texts);
QList<SetMenuItem> appSetItems(const QList<db::AppSet>& rows, const settings::AppLocalizations& texts);

} // namespace routing
