#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::launch {

// The client's file, beside the launcher that starts it.
inline constexpr const char* kClientFileName = "ombrix-client";

// The allocator settings the client runs with. Its start reads tens of thousands of nodes, tens
// of megabytes allocated at once on several threads; with 4 KiB pages each page is a fault of its
// own. Heaps grown 8 MiB at a time in huge pages take a fraction of them, and at most 8 arenas
// keep the memory those pages hold close to what 4 KiB pages hold. A larger pad starts no faster
// and keeps what a thread's arena freed at its top: a thread arena gives back only what passes
// the pad, and after a subscription of millions of lines that was tens of megabytes for good.
inline constexpr std::string_view kClientTunables =
    "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608:glibc.malloc.arena_max=8";

// Where the launcher keeps the caller's own GLIBC_TUNABLES, so the client can put it back before
// it starts anything: its own child processes get the environment the user gave.
inline constexpr const char* kSavedTunablesVariable = "OMBRIX_SAVED_GLIBC_TUNABLES";

// GLIBC_TUNABLES for the client: the caller's value, then each of ours whose name it lacks, so a
// setting the user made wins.
std::string clientTunables(std::optional<std::string_view> callers);

// The saved form of the caller's value: "1" and the value, or "0" when it had none.
std::string savedTunables(std::optional<std::string_view> callers);

// The value to restore from its saved form: the caller's value, or none. Text that is not a saved
// form also gives none.
std::optional<std::string> restoredTunables(std::string_view saved);

// In the client, first thing: puts back the caller's GLIBC_TUNABLES and forgets the saved copy.
// Does nothing when the client was not started by the launcher.
void restoreCallersTunables();

} // namespace host::launch
