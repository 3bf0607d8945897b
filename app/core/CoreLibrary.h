#pragma once

#include <QString>

#include <memory>

namespace core {

// An opened core library: its exports by name. Implementations are safe to use from any thread.
class CoreLibrary {
public:
    virtual ~CoreLibrary() = default;
    // The address of the export; throws engine::AppError when the library has no such export.
    virtual void* symbol(const char* name) = 0;
};

// Looks an export up on first use and keeps it in cached, so a missing export fails only the
// step that needs it.
template <typename Fn>
Fn resolveExport(CoreLibrary& library, Fn& cached, const char* name) {
    if (!cached) cached = reinterpret_cast<Fn>(library.symbol(name));
    return cached;
}

// Where the core library is and how it is opened. load() may be called from any thread and
// throws engine::AppError with the loader's text when the library cannot be opened.
class CoreLibraryLoader {
public:
    virtual ~CoreLibraryLoader() = default;
    virtual QString path() const = 0;
    virtual std::shared_ptr<CoreLibrary> load() const = 0;
};

} // namespace core
