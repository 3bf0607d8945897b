#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace platform::testing {

// Stands in for the desktop's handler of a scheme (QDesktopServices::setUrlHandler), so no
// browser starts; it records the addresses it was handed.
class SchemeHandler final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> received;
public slots:
    void open(const QUrl& url) { received.append(url); }
};

} // namespace platform::testing
