#pragma once
// The system's debugger output: failed fetch attempts and some WebDriver traffic go here, never to the log.
// The lines go to standard error when the environment variable ZELVANE_DEBUG is 1; on Linux nowhere
// otherwise. Callers redact secrets before they call; the secrets of a run's data (hideInDebugOutput) are
// also masked here as ***, as they travel inside requests that only this output shows. On Windows every
// line also goes to the system's debugger output (OutputDebugStringW). Thread-safe.

#include <string_view>

namespace zelvane::platform {

void debugOutput(std::string_view text);

// From now on every occurrence of secret in debug output shows as ***; an empty one is ignored.
void hideInDebugOutput(std::string_view secret);

// True when debug output is switched on: on Linux when standard error takes it; always on Windows.
bool debugOutputEnabled();

} // namespace zelvane::platform
