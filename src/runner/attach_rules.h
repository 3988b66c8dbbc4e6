#pragma once
// The rules of attaching a driver to a running browser that need no driver: the driver port search,
// the debugger address and port taken from the debugger URL, and the browser's major version from its
// "/json/version" answer. Runner thread (the port search pauses through the Sleeper); the others are
// pure.

#include "platform/sleeper.h"
#include "runner/run_random.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelvane::runner {

// A random start from 1024 to 10538, then upwards one port at a time (1 ms apart) until isFree says
// yes; past 15000 a random port from 58163 to 58417 is taken untested.
std::uint16_t chooseDriverPort(const std::function<bool(std::uint16_t)>& isFree, const RandomSource& random,
                               platform::Sleeper& sleeper);

// The debugger URL without its first seven characters ("http://").
std::string debuggerAddressFromUrl(std::string_view debuggerUrl);

// The host part of a debugger address (before its first ":"); the whole address when it has none.
std::string debuggerHostFromAddress(std::string_view debuggerAddress);

// The number formed by the (at most five) characters after the first ":"; throws
// std::invalid_argument when they do not form one.
int debuggerPortFromAddress(std::string_view debuggerAddress);

// The major version from a "/json/version" answer: the text of "Browser" between its first "/" and the
// next "."; empty when there is no "Browser" member. Text after the JSON value is ignored; an answer
// that does not start with JSON (or is nested too deeply) throws.
std::string majorVersionFromVersionAnswer(std::string_view answer);

} // namespace zelvane::runner
