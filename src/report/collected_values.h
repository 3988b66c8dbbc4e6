#pragma once
// The values a run's Store steps collected, one row per profile, as a CSV file a spreadsheet opens as
// written: UTF-8 with a byte order mark, CRLF line ends, cells quoted as RFC 4180 says. The columns:
// profile_id, outcome (ok, failed, not started), reason (the profile's first failure, in English), then one
// column per stored name in the order the run first stored it. A cell that a spreadsheet would take for a
// formula (one starting with =, +, - or @, other than a plain number such as -12.5) gets an apostrophe in
// front, so it shows as text and never runs. Pure functions, any thread.

#include "runner/run_observer.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelvane::report {

// The stored names of the profiles, in the order first stored (profile by profile).
std::vector<std::string> collectedNames(const std::vector<runner::ProfileResult>& profiles);

// A profile's value of name; empty when it stored none.
std::string collectedValue(const runner::ProfileResult& profile, std::string_view name);

// The cell as written: made text when a spreadsheet would run it, quoted when it needs quotes.
std::string csvCell(std::string_view text);

std::string collectedValuesCsv(const std::vector<runner::ProfileResult>& profiles);

} // namespace zelvane::report
