#include "ServiceSections.h"

#include "CheckedInt.h"
#include "CoreLoggerSettings.h"

namespace core {

x::PolicyConfig buildPolicySection() {
    x::PolicyConfig policy;
    policy.set_sessionstats(true);
    return policy;
}

x::DispatcherConfig buildDispatcherSection(settings::InboundMode mode, bool enableSniffingTun) {
    x::DispatcherConfig dispatcher;
    auto* sniff = dispatcher.mutable_sniff();
    if (mode == settings::InboundMode::systemProxy) {
        sniff->set_enabled(true);
        for (const char* protocol : {"http", "tls", "quic"}) sniff->add_destinationoverride(protocol);
    } else {
        sniff->set_enabled(enableSniffingTun);
    }
    return dispatcher;
}

x::GrpcConfig buildGrpcSection(int port, const std::optional<std::string>& clientCertificate) {
    x::GrpcConfig grpc;
    grpc.set_address("127.0.0.1");
    grpc.set_port(core_api::toUint32(grpc, x::GrpcConfig::kPortFieldNumber, port));
    if (clientCertificate) grpc.set_clientcert(*clientCertificate);
    return grpc;
}

x::SubscriptionConfig buildSubscriptionSection(std::int64_t intervalMinutes, bool periodicUpdate) {
    x::SubscriptionConfig subscription;
    subscription.set_interval(
        core_api::toUint32(subscription, x::SubscriptionConfig::kIntervalFieldNumber, intervalMinutes));
    subscription.set_periodicupdate(periodicUpdate);
    return subscription;
}

x::LoggerConfig toLoggerConfig(const logging::CoreLoggerSettings& settings) {
    x::LoggerConfig logger;
    logger.set_loglevel(settings.logLevel == logging::CoreLoggerSettings::Level::Debug ? x::LoggerConfig::DEBUG
                                                                                     : x::LoggerConfig::DISABLED);
    if (settings.filePath) logger.set_filepath(settings.filePath->toStdString());
    logger.set_consolewriter(settings.consoleWriter);
    logger.set_showcaller(settings.showCaller);
    logger.set_userlog(settings.userLog);
    logger.set_logappid(settings.logAppId);
    if (settings.uploadLogFilePath) logger.set_uploadlogfilepath(settings.uploadLogFilePath->toStdString());
    return logger;
}

} // namespace core
