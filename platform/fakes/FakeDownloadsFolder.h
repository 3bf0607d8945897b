/*
 * Hands back the folder put in its public field, or nothing until set.
 */
#pragma once

#include "DownloadsFolder.h"

namespace platform::fakes {

class FakeDownloadsFolder final : public DownloadsFolder {
public:
    std::optional<QString> downloadsDirectory() const override { return folder; }
    std::optional<QString> folder;
};

} // namespace platform::fakes
