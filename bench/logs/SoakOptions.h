#pragma once

#include <QStringList>

#include <optional>

namespace bench {

// The soak's length and load: --minutes=10 --rate=100000 (messages per minute) --idle-seconds=60
// --seed=1 --tags=800. The idle stretch is measured first, for the timer's lateness at rest.
struct SoakOptions {
    int minutes = 10;
    int rate = 100000;
    int idleSeconds = 60;
    int seed = 1;
    int tags = 800;
};

// None for an argument that is not one of the options with a positive number.
std::optional<SoakOptions> parseSoakOptions(const QStringList& arguments);

} // namespace bench
