#pragma once

#include <QList>
#include <QString>

namespace shell {

// A part of the proxy core and where its licence text lies among the assets.
struct CoreComponent {
    QString name;
    QString licenceAsset;
    bool operator==(const CoreComponent&) const = default;
};

// In the order the notice lists them.
const QList<CoreComponent>& coreComponents();

} // namespace shell
