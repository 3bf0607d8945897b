/*
 * Doubles each "&", so "A&B" becomes "A&&B", which Qt shows as "A&B".
 */
#include "MenuText.h"

namespace nodes {

QString menuText(const QString& name) { return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace nodes
