#include "DeepLinkTexts.h"

#include "AppLocalizations.h"

namespace shell {

QString linkRefusedText(LinkRefusal why, const settings::AppLocalizations& t) {
    const QString lead = t.text(QStringLiteral("未使用此链接："), QStringLiteral("The link was not used: "));
    switch (why) {
    case LinkRefusal::silent:
    case LinkRefusal::unknownRequest:
        return lead + t.text(QStringLiteral("此版本的 Ombrix 不认识它的请求。"),
                             QStringLiteral("this version of Ombrix does not know what it asks for."));
    case LinkRefusal::addressMissing:
        return lead + t.text(QStringLiteral("其中没有订阅地址。"), QStringLiteral("it holds no subscription address."));
    case LinkRefusal::addressNotSingle:
        return lead + t.text(QStringLiteral("其中的订阅地址含有控制字符、换行或空格。"),
                             QStringLiteral("its subscription address holds a control character, a line break or "
                                            "a space."));
    case LinkRefusal::addressNotWeb:
        return lead + t.text(QStringLiteral("其中的订阅地址不是带主机名的 http 或 https 地址。"),
                             QStringLiteral("its subscription address is not an http or https address with a host."));
    case LinkRefusal::addressTooLong:
        return lead + t.text(QStringLiteral("其中的订阅地址过长。"), QStringLiteral("its subscription address is too long."));
    case LinkRefusal::linkTooLong: return lead + t.text(QStringLiteral("链接过长。"), QStringLiteral("it is too long."));
    case LinkRefusal::undecodable:
        return lead + t.text(QStringLiteral("它的内容无法解码（编码有误，或不是 UTF-8 文本）。"),
                             QStringLiteral("its content cannot be decoded (a broken encoding, or text that is not "
                                            "UTF-8)."));
    }
    return lead;
}

} // namespace shell
