#pragma once

#include <QString>

namespace shell {

// The parts of a subscription address a confirmation sets apart: the host the program will
// fetch from, as letters and in its ASCII (punycode) form, and whatever stands before an "@",
// which names no server however much it looks like one.
struct FetchedAddress {
    QString host;       // as the letters read
    QString asciiHost;  // the form that is looked up; equal to host for a plain ASCII name
    QString userInfo;   // empty when the address has none
    bool operator==(const FetchedAddress&) const = default;
};

FetchedAddress fetchedAddressOf(const QString& url);

} // namespace shell
