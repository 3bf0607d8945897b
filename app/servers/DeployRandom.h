#pragma once

#include <QList>
#include <QString>

class QRandomGenerator;

namespace servers {

// Ten distinct ports from 1024 to 49152, in the order they were drawn.
QList<int> randomPorts(QRandomGenerator& random);
// One of "word-word.com", "wordword.com" and "word123.com".
QString randomDomainName(QRandomGenerator& random);
// A version-4 UUID in its standard form, from the system's secure generator: it is the
// password of every deployed node.
QString randomUuid();

} // namespace servers
