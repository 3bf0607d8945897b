#pragma once

#include "x/api/api.pb.h"

namespace core_api {

// The only way the application builds a ServerActionRequest. The action has no default on
// purpose: the enumeration's zero value is ACTION_SHUTDOWN, so a request with the action
// forgotten would shut the user's server down.
x::api::ServerActionRequest serverActionRequest(x::api::ServerActionRequest::Action action,
                                                x::api::ServerSshConfig sshConfig);

} // namespace core_api
