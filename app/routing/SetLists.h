#pragma once

#include "Rows.h"

#include <QList>

namespace routing {

// The sets a page holds, in stored order with new ones appended; the name checks read these.
struct DomainSetLists {
    QList<db::AtomicDomainSet> small;
    QList<db::GreatDomainSet> large;
    bool operator==(const DomainSetLists&) const = default;
};

struct IpSetLists {
    QList<db::AtomicIpSet> small;
    QList<db::GreatIpSet> large;
    bool operator==(const IpSetLists&) const = default;
};

} // namespace routing
