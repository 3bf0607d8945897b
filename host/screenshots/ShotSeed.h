#pragma once

namespace host {

class ShotClient;

// Gives the running client's home what a user has after a while: nodes in the default group
// and in a group of their own, a fetched subscription, a custom route mode and a server. False
// when a step failed (told on standard error).
bool seedHome(ShotClient& client);

} // namespace host
