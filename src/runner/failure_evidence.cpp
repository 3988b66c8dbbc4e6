/*
 * Gathers a failed step's page evidence for one profile: the constructor starts a console watch or
 * keeps why it could not, and each collect reads the console lines, snapshots the page over
 * DevTools, masks it, cuts it to the room left and writes it beside the screenshot. used_ counts
 * screenshots and saved pages together, so each later collect has less room.
 */
#include "runner/failure_evidence.h"

#include "base/utf8_cut.h"
#include "devtools/page_evidence.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "runner/safe_file_name.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace zelvane::runner {

namespace {

// Read past the bound by this much before the secrets are masked and the page is cut: a secret the page's
// own cut went through then lies beyond the final cut.
constexpr std::size_t kMaskingSlack = 64 * 1024;

std::string mebibytes(std::uintmax_t bytes) {
    return std::to_string(bytes / (1024 * 1024));
}

} // namespace

FailureEvidenceCollector::FailureEvidenceCollector(std::string debuggerHost, int debuggerPort, std::string folder,
                                                   std::string profileId, const data::Masker* masker,
                                                   Language language)
    : debuggerHost_(std::move(debuggerHost)), debuggerPort_(debuggerPort), folder_(std::move(folder)),
      profileId_(std::move(profileId)), masker_(masker), language_(language) {
    const double now = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
    auto watch = devtools::ConsoleWatch::start(debuggerHost_, debuggerPort_, now);
    if (watch)
        watch_ = std::move(*watch);
    else
        watchError_ = Reason(ReasonId::DevToolsFailedBecause, {reasonDetail(watch.message())});
}

FailureEvidenceCollector::~FailureEvidenceCollector() = default;

std::string FailureEvidenceCollector::mask(const std::string& text) const {
    // Without a masker the text comes back unchanged.
    return masker_ ? masker_->mask(text) : text;
}

std::string FailureEvidenceCollector::pageFile(std::size_t index) const {
    // Index 0 gives "<profile>-step1-failed.html", matching the screenshot's 1-based step number.
    return folder_ + safeFileName(profileId_) + "-step" + std::to_string(index + 1) + "-failed.html";
}

void FailureEvidenceCollector::collect(StepResult& step) {
    FailureEvidence evidence;
    std::error_code error;
    // The picture's size counts against the profile's room before this page's limit is worked out.
    if (!step.failureScreenshotFile.empty())
        used_ += std::filesystem::file_size(platform::pathFromUtf8(step.failureScreenshotFile), error);

    if (watch_) {
        for (const auto& line : watch_->lines(evidence.consoleCut))
            evidence.console.push_back(mask(line));
    } else {
        // With no watch, the error kept by the constructor is reported, its details masked.
        evidence.error = watchError_.withDetails([this](std::string_view detail) { return mask(std::string(detail)); });
    }

    // Example: after 8 MiB of pictures and pages, room is 2 MiB, so limit is 2 MiB and a cut page
    // is noted as the evidence limit rather than the page cut.
    const std::uintmax_t room = used_ < kMaxEvidenceBytes ? kMaxEvidenceBytes - used_ : 0;
    const std::size_t limit = static_cast<std::size_t>(std::min<std::uintmax_t>(kMaxSavedPageBytes, room));
    // Less room than a small page: nothing more of this profile is saved.
    if (limit < 4096) {
        evidence.pageError = Reason(ReasonId::EvidenceLimit, {mebibytes(kMaxEvidenceBytes)});
        step.evidence = std::move(evidence);
        return;
    }
    // Masking can change the text's length, so the page is read past the limit by kMaskingSlack,
    // masked whole, and only then cut to limit on a UTF-8 boundary.
    auto snapshot = devtools::snapshotPage(debuggerHost_, debuggerPort_, limit + kMaskingSlack);
    if (!snapshot) {
        // A console error already set is kept; the snapshot's failure is reported only when there
        // is none.
        if (evidence.error.empty())
            evidence.error = Reason(ReasonId::DevToolsFailedBecause, {reasonDetail(mask(snapshot.message()))});
        step.evidence = std::move(evidence);
        return;
    }
    evidence.url = mask(snapshot->url);
    evidence.title = mask(snapshot->title);
    snapshot->html = mask(snapshot->html);
    if (snapshot->html.size() > limit) {
        snapshot->html = base::cutUtf8(std::move(snapshot->html), limit);
        snapshot->cut = true;
    }
    const Reason cut = limit < kMaxSavedPageBytes ? Reason(ReasonId::EvidenceLimit, {mebibytes(kMaxEvidenceBytes)})
                                                  : Reason(ReasonId::PageCut, {mebibytes(kMaxSavedPageBytes)});
    const std::string file = pageFile(step.index);
    const std::string html = devtools::savedPageHtml(*snapshot, cut.text(language_));
    // A folder that cannot be made is left to the write below, whose message becomes the page
    // error.
    std::filesystem::create_directories(platform::pathFromUtf8(folder_), error);
    if (auto written = platform::writeFileAtomically(platform::pathFromUtf8(file), html); !written) {
        evidence.pageError = Reason::verbatim(written.message());
    } else {
        // Only a page actually written counts against the room.
        used_ += html.size();
        evidence.pageFile = file;
        if (snapshot->cut)
            evidence.pageError = cut;
    }
    step.evidence = std::move(evidence);
}

} // namespace zelvane::runner
