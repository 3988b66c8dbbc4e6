#pragma once
// Ending the program at once, from any thread, without joining threads that may be blocked, running
// destructors of statics or exit handlers: the C streams are flushed, then the process ends with status.
// The children of Process with dieWithParent end with it (Linux: the parent-death signal; Windows:
// their Job object closes).

namespace zelvane::platform {

[[noreturn]] void endProgramNow(int status);

} // namespace zelvane::platform
