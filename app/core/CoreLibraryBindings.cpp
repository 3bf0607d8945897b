#include "CoreLibraryBindings.h"

#include "AppError.h"
#include "CoreLibrary.h"
#include "NativeText.h"

#include "x/tls/tls.pb.h"

#include <string_view>

namespace core {

CoreLibraryBindings::CoreLibraryBindings(std::shared_ptr<CoreLibrary> library)
    : m_library(std::move(library)) {}

CoreFreeStringFn CoreLibraryBindings::freeString() {
    return resolveExport(*m_library, m_freeString, kFreeStringExport);
}

CoreFreeBytesFn CoreLibraryBindings::freeBytes() {
    return resolveExport(*m_library, m_freeBytes, kFreeBytesExport);
}

x::tls::Certificate CoreLibraryBindings::generateTls() {
    // Both free functions first: what GenerateTls hands out must be given back.
    const CoreFreeStringFn freeText = freeString();
    const CoreFreeBytesFn freeData = freeBytes();
    const GenerateTlsResult result = resolveExport(*m_library, m_generateTls, kGenerateTlsExport)();

    // Give everything back before looking at it, so no path leaks a buffer.
    std::string bytes;
    if (result.data && result.length > 0)
        bytes.assign(static_cast<const char*>(result.data), static_cast<std::size_t>(result.length));
    if (result.data) freeData(result.data);
    const QString error = takeNativeText(result.error, freeText);

    throwUnlessEmpty(error);
    if (result.length < 0)
        throw engine::AppError(QStringLiteral("core library returned a negative certificate length"));
    if (!result.data && result.length > 0)
        throw engine::AppError(QStringLiteral("core library returned no certificate data"));
    x::tls::Certificate certificate;
    if (!certificate.ParseFromString(bytes))
        throw engine::AppError(QStringLiteral("core library returned an unreadable certificate"));
    return certificate;
}

void CoreLibraryBindings::startApiServer(const std::string& config) {
    const CoreFreeStringFn freeText = freeString();
    const CoreStartApiServerFn start = resolveExport(*m_library, m_startApiServer, kStartApiServerExport);
    QString error;
    {
        NativeInput input(config);
        error = takeNativeText(start(input.data(), input.length()), freeText);
    }
    throwUnlessEmpty(error);
}

void CoreLibraryBindings::stopApiServer() {
    const CoreFreeStringFn freeText = freeString();
    const CoreStopApiServerFn stop = resolveExport(*m_library, m_stopApiServer, kStopApiServerExport);
    throwUnlessEmpty(takeNativeText(stop(), freeText));
}

} // namespace core
