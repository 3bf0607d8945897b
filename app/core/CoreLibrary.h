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

// Where the core library is and how it is opened. load() may be called from any thread and
// throws engine::AppError with the loader's text when the library cannot be opened.
class CoreLibraryLoader {
public:
    virtual ~CoreLibraryLoader() = default;
    virtual QString path() const = 0;
    virtual std::shared_ptr<CoreLibrary> load() const = 0;
};

} // namespace core
