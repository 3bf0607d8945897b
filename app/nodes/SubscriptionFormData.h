#pragma once

#include <QString>

namespace nodes {

// What the subscription form edits in place: read by its hosts once the form passed its checks.
struct SubscriptionFormData {
    QString name;
    QString link;
    bool operator==(const SubscriptionFormData&) const = default;
};

} // namespace nodes
