#pragma once

#include <QString>

namespace account {

// The signed-in user as the application knows it.
struct AccountUser {
    QString id;     // the back end's user id
    QString email;  // empty when the back end gave none
    bool operator==(const AccountUser&) const = default;
};

} // namespace account
