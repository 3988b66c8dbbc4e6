#pragma once
// Which profiles of a run's list this run takes, and where each one stands in the list; and the one
// splitter of a typed list of IDs, which every host and check uses, so that an ID reads the same
// everywhere. Pure.
//
// A shard K/N (1 <= K <= N) keeps the profiles whose position among the list's profile IDs, counted
// from 0, is K-1 modulo N. Positions count the IDs left after trimming blanks: an empty entry ("a;;b")
// is no profile and takes no position, so N machines given the same list split it evenly and every
// profile lands in exactly one shard.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::runner {

struct Shard {
    std::size_t index = 1; // K, from 1
    std::size_t count = 1; // N
};

// "K/N" with 1 <= K <= N (whole decimal numbers, N at most 1000000); nothing otherwise.
std::optional<Shard> shardFromText(const std::string& text);

// A typed list of profile IDs, split at ";" once, where it is typed.
struct ProfileList {
    // One for each entry, in order: the ID with the blanks, tabs, CR and LF (every byte up to 0x20) around it
    // trimmed, so that a list pasted from a Windows file names the same profiles; "" for an entry that names no
    // profile, which keeps its place in the list ("a;;b" gives three).
    std::vector<std::string> ids;
    // The same entries as typed, which the run's log echoes.
    std::vector<std::string> typed;

    // Typed as nothing but blanks (one entry naming no profile): no list at all.
    bool blank() const { return ids.size() == 1 && ids.front().empty(); }
};

ProfileList splitProfileList(std::string_view text);

struct PlannedProfile {
    std::size_t listIndex = 0; // position in the list as given, empty entries included
    std::string profileId;     // trimmed, never empty
};

// The profiles of entries (a ProfileList's ids, or the list as the online API gave it, trimmed here as
// splitProfileList trims) in list order that belong to the shard.
std::vector<PlannedProfile> planProfiles(const std::vector<std::string>& entries, Shard shard = {});

} // namespace zelvane::runner
