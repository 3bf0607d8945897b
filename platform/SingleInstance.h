#pragma once

#include "Stream.h"

#include <QString>

#include <chrono>
#include <optional>

namespace platform {

// How long a later start waits for the running instance. reach: to hand its message to an
// instance that listens. answer: after that, for the instance to confirm it; an instance that is
// itself still starting, or busy, reads its socket late, and is not gone for that.
struct HandOverWait {
    std::chrono::milliseconds reach = std::chrono::seconds(5);
    std::chrono::milliseconds answer = std::chrono::seconds(30);
};

// One running instance per user. The first start claims it and receives what later starts hand
// over (a deep link, or an empty text meaning "show yourself"); a later start hands over and ends.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // True when this process is now the running instance. Throws AppError when it could
    // neither claim nor tell that another instance holds the claim.
    virtual bool claim() = 0;
    // Sends text to the running instance; true once that instance confirmed it.
    virtual bool handOver(const QString& text, HandOverWait wait) = 0;
    // After a claim that failed: the process id of the running instance, when it can be told.
    virtual std::optional<qint64> runningPeer() const { return std::nullopt; }
    // The texts handed over to this instance, in arrival order.
    virtual engine::Stream<QString> handOvers() const = 0;
};

} // namespace platform
