#include "FlagIcons.h"

#include "NodeViewIcons.h"

#include "Assets.h"

#include <QIcon>

namespace nodes {

FlagIcons::FlagIcons(QColor globeColor, int size) : m_globeColor(std::move(globeColor)), m_size(size) {}

const QPixmap& FlagIcons::pixmapFor(const QString& countryCode) {
    const auto found = m_byCode.constFind(countryCode);
    if (found != m_byCode.cend()) return *found;
    QPixmap flag = ui::flagPixmap(countryCode, m_size);
    if (flag.isNull()) {
        if (m_globe.isNull()) m_globe = nodeViewIcon(QStringLiteral("globe"), m_globeColor).pixmap(m_size, m_size);
        // Shares the globe's pixels; the entry only saves asking for the file again.
        return *m_byCode.insert(countryCode, m_globe);
    }
    return *m_byCode.insert(countryCode, std::move(flag));
}

} // namespace nodes
