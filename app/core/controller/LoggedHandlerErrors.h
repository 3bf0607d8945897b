#pragma once

#include "CoreEventSinks.h"

namespace core {

// Stands in until the node list records node failures: they are logged.
class LoggedHandlerErrors final : public HandlerErrors {
public:
    QCoro::Task<std::optional<std::int64_t>> onHandlerError(x::clientgrpc::HandlerError error) override;
};

} // namespace core
