#include "HandlerNames.h"

#include "AppError.h"
#include "BuiltInNames.h"
#include "HandlerRows.h"
#include "Log.h"
#include "OutboundRepository.h"
#include "Validators.h"

#include <QStringList>

namespace logs {

QString landingMark() { return QString::fromUtf8("\U0001F6EC"); }

QCoro::Task<std::optional<QString>> HandlerNames::nameOfId(QString idText) {
    const std::optional<qint64> id = core::parseInteger(idText);
    if (!id) throw engine::AppError(QStringLiteral("\"") + idText + QStringLiteral("\" is not a node id"));
    const std::optional<db::OutboundHandler> node = co_await m_nodes.getHandler(*id);
    if (!node) co_return std::nullopt;
    co_return db::rowHandlerTag(*node);
}

QCoro::Task<QString> HandlerNames::handlerName(QString tag) {
    if (tag == QLatin1String(core::names::kDirectOutbound)) co_return tag;
    if (std::optional<QString> cached = m_cache.find(tag)) co_return *cached;
    QString failure;
    try {
        const bool isChain = tag.contains(QLatin1Char('-'));
        const QString id = isChain ? tag.section(QLatin1Char('-'), -1) : tag;
        const std::optional<QString> name = co_await nameOfId(id);
        if (!name) co_return tag;
        const QString shown = isChain ? landingMark() + *name : *name;
        m_cache.insert(tag, shown);
        co_return shown;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("getHandlerName error: ") + failure);
    co_return tag;
}

QCoro::Task<QString> HandlerNames::handlerChainText(QString tag) {
    QStringList names;
    QString failure;
    try {
        for (const QString& part : tag.split(QLatin1Char('-'))) {
            const std::optional<QString> name = co_await nameOfId(part);
            if (!name) co_return tag;
            names << *name;
        }
        co_return names.join(QString::fromUtf8(" \u2192 "));
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("handlerChainText error: ") + failure);
    co_return tag;
}

QCoro::Task<QString> HandlerNames::nodeText(ConnectionLogEntry entry) {
    const bool landing = entry.handlerName && entry.handlerName->startsWith(landingMark());
    if (entry.handlerName && !landing) co_return *entry.handlerName;
    if (landing || entry.tag.contains(QLatin1Char('-'))) co_return co_await handlerChainText(entry.tag);
    QString failure;
    try {
        const std::optional<QString> name = co_await nameOfId(entry.tag);
        co_return name.value_or(entry.tag);
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("nodeText error: ") + failure);
    co_return entry.tag;
}

} // namespace logs
