/*
 * Translates proxy settings to and from the value sent over a channel, and builds the channel
 * names and the codec that go with it. toValue and fromValue mirror each other: three fields in
 * the order server, reserved, bypass, with null for an unset one. Changing the order in one of
 * them alone would swap settings unnoticed, since the fields are all texts.
 */
#include "SystemProxyChannels.h"

#include "AppError.h"
#include "channels/ChannelNames.h"

namespace platform::system_proxy_channels {

using engine::channels::CustomValue;
using engine::channels::Value;

QString channelName(const char* method, const QString& suffix) {
    return engine::channels::apiChannelName(QString::fromLatin1(kNamespace), QString::fromLatin1(kApi),
                                            QString::fromLatin1(method), suffix);
}

engine::channels::StandardCodec codec() {
    return engine::channels::StandardCodec(engine::channels::CodecOptions{true, {kSettingsType}});
}

namespace {

Value optionalText(const std::optional<QString>& text) { return text ? Value(*text) : Value(); }

// Null means unset; a value of another type, such as an integer, throws.
std::optional<QString> textField(const Value& field) {
    if (field.isNull()) return std::nullopt;
    if (const auto* text = field.as<QString>()) return *text;
    throw engine::AppError(QStringLiteral("SystemProxySettings: a field is not a text"));
}

} // namespace

Value toValue(const SystemProxySettings& settings) {
    return CustomValue{kSettingsType,
                       {optionalText(settings.server), optionalText(settings.reserved), optionalText(settings.bypass)}};
}

SystemProxySettings fromValue(const Value& value) {
    const auto* custom = value.as<CustomValue>();
    // The size is checked before the fields are indexed, so a value with two fields throws here.
    if (!custom || custom->type != kSettingsType || custom->fields.size() != 3)
        throw engine::AppError(QStringLiteral("SystemProxySettings expected"));
    return SystemProxySettings{textField(custom->fields[0]), textField(custom->fields[1]),
                               textField(custom->fields[2])};
}

} // namespace platform::system_proxy_channels
