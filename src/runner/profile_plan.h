#pragma once
// Which profiles of a run's list this run takes, and where each one stands in the list. Pure.
//
// A shard K/N (1 <= K <= N) keeps the profiles whose position among the list's profile IDs, counted
// from 0, is K-1 modulo N. Positions count the IDs left after trimming blanks: an empty entry ("a;;b")
// is no profile and takes no position, so N machines given the same list split it evenly and every
// profile lands in exactly one shard.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::runner {

struct Shard {
    std::size_t index = 1; // K, from 1
    std::size_t count = 1; // N
};

// "K/N" with 1 <= K <= N (whole decimal numbers, N at most 1000000); nothing otherwise.
std::optional<Shard> shardFromText(const std::string& text);

struct PlannedProfile {
    std::size_t listIndex = 0; // position in the list as given, empty entries included
    std::string profileId;     // trimmed, never empty
};

// The profiles of entries (the list as split, or as the online API gave it) in list order that belong to
// the shard.
std::vector<PlannedProfile> planProfiles(const std::vector<std::string>& entries, Shard shard = {});

} // namespace zelvane::runner
