#pragma once

#include "CoreLibrary.h"

namespace core {

// A core library opened with dlopen. It is never unmapped: a tunnel may still run inside it,
// and its threads may call back, after the last handle is gone.
class NativeCoreLibrary final : public CoreLibrary {
public:
    // Opening a library that is already loaded yields the same module.
    explicit NativeCoreLibrary(const QString& path);
    ~NativeCoreLibrary() override;
    NativeCoreLibrary(const NativeCoreLibrary&) = delete;
    NativeCoreLibrary& operator=(const NativeCoreLibrary&) = delete;

    void* symbol(const char* name) override;

private:
    void* m_handle = nullptr;
};

// Opens the library at a fixed path.
class NativeCoreLibraryLoader final : public CoreLibraryLoader {
public:
    explicit NativeCoreLibraryLoader(QString path);

    QString path() const override { return m_path; }
    std::shared_ptr<CoreLibrary> load() const override;

private:
    QString m_path;
};

} // namespace core
