#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>

namespace nodes {

// The flag of each country code at one size, drawn the first time the code is shown and kept:
// a table of thousands of rows draws a handful of pictures. A code without a flag picture, or no
// code, shows the globe.
class FlagIcons {
public:
    explicit FlagIcons(QColor globeColor, int size = 24);

    const QPixmap& pixmapFor(const QString& countryCode);
    int size() const { return m_size; }
    // How many codes have a picture made; for the tests.
    qsizetype cachedCodes() const { return m_byCode.size(); }

private:
    QColor m_globeColor;
    int m_size;
    QPixmap m_globe;
    QHash<QString, QPixmap> m_byCode;
};

} // namespace nodes
