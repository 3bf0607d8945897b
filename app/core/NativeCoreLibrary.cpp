/*
 * Wraps dlopen, dlsym and dlclose, and turns a failed open or lookup into an AppError with the
 * loader's text.
 */
#include "NativeCoreLibrary.h"

#include "AppError.h"

#include <QFile>

#include <dlfcn.h>

namespace core {

namespace {

// dlerror clears the message it returns, so it is read once per failure.
QString lastDlError() {
    const char* text = ::dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown dynamic loader error");
}

} // namespace

NativeCoreLibrary::NativeCoreLibrary(const QString& path) {
    // RTLD_NODELETE keeps the code mapped after dlclose, for threads still running in it.
    m_handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // Throwing from the constructor skips the destructor, so dlclose never gets this null handle.
    if (!m_handle) throw engine::AppError(lastDlError());
}

NativeCoreLibrary::~NativeCoreLibrary() {
    ::dlclose(m_handle);
}

// Clears any older error first, so the text thrown belongs to this lookup.
void* NativeCoreLibrary::symbol(const char* name) {
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    if (!address) throw engine::AppError(lastDlError());
    return address;
}

NativeCoreLibraryLoader::NativeCoreLibraryLoader(QString path) : m_path(std::move(path)) {}

std::shared_ptr<CoreLibrary> NativeCoreLibraryLoader::load() const {
    return std::make_shared<NativeCoreLibrary>(m_path);
}

} // namespace core
