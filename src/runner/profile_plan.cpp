/*
 * Splits a typed list of profile IDs, parses a K/N shard and picks the list's profiles that fall
 * in the shard, all with the same trimming rule.
 */
#include "runner/profile_plan.h"

#include "base/ascii_text.h"

namespace zelvane::runner {

namespace {

std::optional<std::size_t> wholeNumber(const std::string& text) {
    // Seven digits at most keep value below 10,000,000, so it cannot overflow; signs, blanks and
    // an empty text give nothing.
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

// An entry's profile ID: the one trimming rule.
std::string profileIdOf(std::string_view entry) {
    return base::trimBlanks(entry);
}

} // namespace

ProfileList splitProfileList(std::string_view text) {
    ProfileList list;
    list.typed = base::splitKeepEmpty(text, ';');
    list.ids.reserve(list.typed.size());
    for (const auto& entry : list.typed)
        list.ids.push_back(profileIdOf(entry));
    return list;
}

std::optional<Shard> shardFromText(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto k = wholeNumber(text.substr(0, slash));
    const auto n = wholeNumber(text.substr(slash + 1));
    // For example "2/3" gives {2, 3}, while "0/3", "4/3" and "1/2/3" (its N text "2/3" is not a
    // number) give nothing.
    if (!k || !n || *k < 1 || *k > *n || *n > 1000000)
        return std::nullopt;
    return Shard{*k, *n};
}

std::vector<PlannedProfile> planProfiles(const std::vector<std::string>& entries, Shard shard) {
    std::vector<PlannedProfile> plan;
    std::size_t position = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string id = profileIdOf(entries[i]);
        if (id.empty())
            continue;
        // position counts only non-empty IDs: for entries "a", "", "b", "c" with shard 2/2, a is
        // position 0, b position 1 (kept, listIndex 2), c position 2.
        if (shard.count <= 1 || position % shard.count == shard.index - 1)
            plan.push_back(PlannedProfile{i, std::move(id)});
        ++position;
    }
    return plan;
}

} // namespace zelvane::runner
