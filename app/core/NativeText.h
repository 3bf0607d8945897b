#pragma once

#include "CoreLibraryAbi.h"

#include <QString>

#include <memory>
#include <string_view>

namespace core {

// Copies a status text that the core library returned and gives it back at once. A NULL text
// breaks the library's contract: it is an error, and nothing is freed.
QString takeNativeText(char* text, CoreFreeStringFn freeString);

// Throws the text as an engine::AppError unless it is empty (the library's "success").
void throwUnlessEmpty(const QString& text);

inline constexpr const char* kNoStatusText = "core library returned no status text";

// Input bytes for one native call: a private copy that lives only as long as the call.
class NativeInput {
public:
    explicit NativeInput(std::string_view bytes);

    void* data() { return m_bytes.get(); }
    std::int32_t length() const { return m_length; }

private:
    std::unique_ptr<char[]> m_bytes;
    std::int32_t m_length = 0;
};

} // namespace core
