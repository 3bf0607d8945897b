#pragma once

namespace core {

// The language the user reads messages in (stored as its index).
enum class Language { zh = 0, en = 1 };

} // namespace core
