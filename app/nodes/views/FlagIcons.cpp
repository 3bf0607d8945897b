#include "FlagIcons.h"

#include "NodeTexts.h"
#include "NodeViewIcons.h"

#include <QIcon>

namespace nodes {

FlagIcons::FlagIcons(QColor globeColor, int size) : m_globeColor(std::move(globeColor)), m_size(size) {}

const QPixmap& FlagIcons::pixmapFor(const QString& countryCode) {
    const auto found = m_byCode.constFind(countryCode);
    if (found != m_byCode.cend()) return *found;
    const QString path = flagAssetPathFor(countryCode);
    if (path.isEmpty()) {
        if (m_globe.isNull()) m_globe = nodeViewIcon(QStringLiteral("globe"), m_globeColor).pixmap(m_size, m_size);
        // Shares the globe's pixels; the entry only saves asking for the file again.
        return *m_byCode.insert(countryCode, m_globe);
    }
    // Drawn with its aspect kept inside the square.
    return *m_byCode.insert(countryCode, QIcon(path).pixmap(m_size, m_size));
}

} // namespace nodes
