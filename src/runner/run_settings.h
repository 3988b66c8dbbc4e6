#pragma once
// What a run needs from its host (window or command line), copied into the runner when it is created.
// Hosts do not fill it by hand: they hand what they read to runner::prepareRun (runner/run_preparation.h),
// which gives these settings with the profile list split and the data table read, bound and checked.
// Plain value type.

#include "data/data_table.h"
#include "platform/app_paths.h"
#include "runner/profile_plan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvane::runner {

inline constexpr const char* kDefaultApiBaseUrl = "https://api.brennix.com";

inline constexpr int kMaxParallel = 32;

// With several profiles at once, the first ones start one after another: each once the one before has its
// browser up (its start request answered), so their CPU-heavy browser start-ups do not all fall together
// and then leave the cores idle while every script waits, and a fast machine is not held to a clock.
inline constexpr int kStartWhenReady = -1;
// Never longer than this for the one before (its start request has bounds of its own; this is the last word).
inline constexpr int kMaxReadyWaitMs = 60000;
// An explicit spacing instead (ms), from 0 (all together) to this.
inline constexpr int kMaxStartSpacingMs = 600000;

// A profile that did not start is tried again at most this many times.
inline constexpr int kMaxRetries = 10;
// The pause before each further attempt to start a profile (ms).
inline constexpr int kRetryPauseMs = 5000;

struct RunSettings {
    bool FUseAPiProifle = false;                 // true: list every profile of the account through the online API
    std::string FAPiToken;                       // the account's API token, as typed
    // The profiles to run, in list order (splitProfileList's ids): "" for an entry that names none, which
    // keeps its place. Not read with FUseAPiProifle.
    std::vector<std::string> FProfileIds;
    // The same entries as typed, which the log echoes; empty: the log shows FProfileIds.
    std::vector<std::string> typedProfileList;
    std::string FBrennixIP = "127.0.0.1";        // host of the local automation API, trimmed
    std::uint16_t FBrennixPort = 35000;          // port of the local automation API
    std::string FactionList;                     // the script text
    std::string apiBaseUrl = kDefaultApiBaseUrl; // online API base URL, without a trailing "/"
    platform::AppPaths paths;                    // the program folder
    int parallel = 1; // profiles in flight at once, 1 to kMaxParallel; 1 runs them one by one
    Shard shard;      // the part of the list this run takes; 1/1 is all of it
    // Only with parallel > 1: kStartWhenReady starts each of the first profiles once the one before has its
    // browser up; otherwise the k-th of them starts k times this many ms after the run's first, and 0
    // starts them together. Later profiles start as soon as a place is free.
    int startSpacingMs = kStartWhenReady;
    // A page screenshot after every step that fails or finds nothing: ScreenShot/<profile>-step<N>-failed.png.
    bool screenshotOnFailure = false;
    // A table of values for each profile: the steps' ${...} variables are replaced from the profile's row
    // (data/variables.h) and its secrets masked in everything the run shows. Without one nothing is
    // replaced. prepareRun reads it and checks every variable before the run.
    std::shared_ptr<const data::DataTable> data;
    // A profile whose start request, driver start or attach failed before any step ran is tried again
    // after the others, up to this many times (0 to kMaxRetries), kRetryPauseMs apart. A profile in which a
    // step ran is never tried again.
    int retries = 0;
};

// The port field's rule, shared by the window and the command line: a text that is not a whole number
// gives the default port (FBrennixPort's); otherwise only its low 16 bits count.
std::uint16_t portFromText(const std::string& text);

} // namespace zelvane::runner
