#pragma once
// The variables one profile's steps see when its script stores values: what its Store steps stored (the
// last value of each name, in the order first stored), ${repeat_index} of the innermost Repeat, and then
// the data table's, the environment's and the built-in values (data::ProfileValues). A stored value is at
// most kMaxStoredValueBytes. Internal to the runner; lives on the thread that runs its profile.

#include "base/result.h"
#include "data/variables.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvane::runner {

inline constexpr const char* kRepeatIndexVariable = "repeat_index";
inline constexpr std::size_t kMaxStoredValueBytes = 1024 * 1024;
inline constexpr const char* kMaxStoredValueText = "1 MiB";

class StepVariables {
public:
    explicit StepVariables(data::ProfileValues& values) : values_(values) {}

    // Stores value under name; a ReasonError (ValueTooLarge) when it is larger than the bound, and then
    // the name keeps what it had.
    void store(const std::string& name, std::string value);
    // ${repeat_index}: the innermost Repeat's pass from 1, nothing outside every Repeat.
    void setRepeatIndex(std::optional<long long> index) { repeatIndex_ = index; }

    std::optional<std::string> value(std::string_view name);
    base::Result<std::string, data::Message> expand(std::string_view content);
    const std::vector<std::pair<std::string, std::string>>& stored() const { return stored_; }

private:
    data::ProfileValues& values_;
    std::vector<std::pair<std::string, std::string>> stored_;
    std::optional<long long> repeatIndex_;
};

// The name a Store step stores into: its content up to the first "=" (all of it for Store text and
// Store address), without blanks around it.
std::string storedName(std::string_view content, bool withArgument);
// What follows the name and its "=" (empty when there is no "=").
std::string_view storeArgument(std::string_view content);

} // namespace zelvane::runner
