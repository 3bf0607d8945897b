/*
 * Builds a server action request from an explicit action and an SSH configuration taken by value,
 * which callers can move in.
 */
#include "ServerActionRequestBuilder.h"

namespace core_api {

x::api::ServerActionRequest serverActionRequest(x::api::ServerActionRequest::Action action,
                                                x::api::ServerSshConfig sshConfig) {
    x::api::ServerActionRequest request;
    request.set_action(action);
    *request.mutable_sshconfig() = std::move(sshConfig);
    return request;
}

} // namespace core_api
