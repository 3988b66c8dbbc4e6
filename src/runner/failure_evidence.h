#pragma once
// What a failed step's page showed, gathered for one profile while screenshots on failure are on: from the
// start of the profile's script the page's console is watched over the browser's DevTools endpoint (a
// connection of its own, so no request of the run changes), and after each failure screenshot the page's
// address, title and DOM (saved beside the picture as <profile>-step<N>-failed.html, scripts left out) and
// the console's errors and warnings so far go into the step's evidence. Secrets are masked in all of it
// before anything is written. A profile's evidence files stay within kMaxEvidenceBytes, a saved page within
// kMaxSavedPageBytes (cut, with a note). Nothing here fails a step: what could not be read is only said.
// Runner thread only (the console is read on a thread of the watch's own).

#include "data/variables.h"
#include "runner/run_observer.h"
#include "script/language.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zelvane::devtools {
class ConsoleWatch;
}

namespace zelvane::runner {

inline constexpr std::uintmax_t kMaxEvidenceBytes = 10u * 1024 * 1024;
inline constexpr std::size_t kMaxSavedPageBytes = 5u * 1024 * 1024;

class FailureEvidenceCollector {
public:
    // Starts watching the console of the browser at debuggerHost:debuggerPort. masker (may be null) masks
    // the profile's secrets; the saved page's note is written in language.
    FailureEvidenceCollector(std::string debuggerHost, int debuggerPort, std::string folder, std::string profileId,
                             const data::Masker* masker, Language language);
    ~FailureEvidenceCollector();
    FailureEvidenceCollector(const FailureEvidenceCollector&) = delete;
    FailureEvidenceCollector& operator=(const FailureEvidenceCollector&) = delete;

    // Whether the profile's evidence may take more room (its failure pictures count).
    bool hasRoom() const { return used_ < kMaxEvidenceBytes; }

    // After the failure screenshot of step (taken or not): fills step.evidence and saves the page.
    void collect(StepResult& step);

    // The saved page's file for a step (0-based index).
    std::string pageFile(std::size_t index) const;

private:
    std::string mask(const std::string& text) const;

    std::string debuggerHost_;
    int debuggerPort_;
    std::string folder_; // ends in a path separator
    std::string profileId_;
    const data::Masker* masker_;
    Language language_;
    std::unique_ptr<devtools::ConsoleWatch> watch_;
    Reason watchError_;
    std::uintmax_t used_ = 0;
};

} // namespace zelvane::runner
