#include "InstanceGate.h"

#include "DeepLink.h"
#include "DeepLinkSource.h"

#include "Log.h"
#include "SingleInstance.h"

namespace shell {

QString deepLinkArgument(const QStringList& arguments) {
    const QString prefix = QString::fromLatin1(kUrlScheme) + QLatin1Char(':');
    for (const QString& argument : arguments)
        if (argument.startsWith(prefix, Qt::CaseInsensitive)) return argument;
    return {};
}

InstanceGate::InstanceGate(platform::SingleInstance& instance, DeepLinkSource& links,
                           std::function<void()> showWindow, std::function<void()> quit)
    : m_instance(instance), m_links(links), m_showWindow(std::move(showWindow)), m_quit(std::move(quit)) {}

InstanceStart InstanceGate::start(const QStringList& arguments, platform::HandOverWait handOverWait) {
    const QString quit = QString::fromLatin1(kQuitArgument);
    if (arguments.contains(quit)) {
        if (m_instance.claim()) return InstanceStart::nothingToQuit;
        if (m_instance.handOver(quit, handOverWait)) return InstanceStart::handedOver;
        engine::logError(QStringLiteral("The running instance did not take the hand-over"));
        return InstanceStart::handOverFailed;
    }
    const QString link = deepLinkArgument(arguments);
    if (!m_instance.claim()) {
        // The running instance would ignore a longer link, and the hand-over message may not
        // hold it: handing it over would end as if that instance did not answer.
        if (link.size() > kMaxLinkLength) {
            engine::logError(QStringLiteral("The link is too long to hand over"));
            return InstanceStart::linkTooLong;
        }
        if (m_instance.handOver(link, handOverWait)) return InstanceStart::handedOver;
        engine::logError(QStringLiteral("The running instance did not take the hand-over"));
        return InstanceStart::handOverFailed;
    }
    m_handOvers = m_instance.handOvers().subscribe([this, quit](const QString& handedOver) {
        if (handedOver == quit) {
            if (m_quit) m_quit();
            return;
        }
        if (m_showWindow) m_showWindow();
        if (!handedOver.isEmpty()) m_links.push(handedOver);
    });
    if (!link.isEmpty()) m_links.push(link);
    return InstanceStart::runAsFirst;
}

} // namespace shell
