#pragma once
// What the window and the command line share to record a script in a profile: starting the profile
// through the local API and reading its debugger address, recording on the calling thread. Failures are returned as text, never thrown. The start and the
// recording block: call them off the GUI thread.

#include <cstdint>
#include <string>

namespace zelvane::runner {

struct RecordingTarget {
    std::string error;        // empty when the profile's browser runs and its debugger address is known
    std::string startAnswer;  // the start answer as the runner logs it
    std::string debuggerHost; // from the answer's "value" ("http://host:port")
    int debuggerPort = 0;
};

// Starts the profile (ID trimmed) through the local API at host:port.
RecordingTarget StartProfileForRecording(const std::string& host, std::uint16_t port, const std::string& profileId);

} // namespace zelvane::runner
