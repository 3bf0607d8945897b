#pragma once

#include "FilePicker.h"

#include <QStringList>

#include <optional>

namespace platform::fakes {

// Answers each pick with the path set beforehand (none: cancelled) and counts the picks.
class FakeFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile() override {
        ++picks;
        co_return std::optional<QString>(nextPick);
    }

    std::optional<QString> nextPick;
    int picks = 0;
};

} // namespace platform::fakes
