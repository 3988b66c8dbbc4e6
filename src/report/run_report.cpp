/*
 * Derives failure, status and totals from a RunReport and writes it as JSON or as JUnit XML.
 * stepFailed and profileFailed decide failure, and the totals, the JSON's "succeeded" and the
 * XML's failures all follow from them. Totals are counted from the profiles each time a report is
 * written, never stored. The JSON members and the conditions for the optional ones are what
 * reportFromJson reads back; reasons are always written as their English texts.
 */
#include "report/run_report.h"

#include "report/evidence_json.h"
#include "report/failure_summary.h"

#include "base/utf8.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace zelvane::report {

// NotFound counts as a failure; Skipped does not.
bool stepFailed(const StepResult& step) {
    return step.outcome == StepOutcome::Failed || step.outcome == StepOutcome::NotFound;
}

// The sum of the step times, not the profile's wall time; the JUnit test case time uses it.
long long profileMilliseconds(const ProfileResult& profile) {
    long long total = 0;
    for (const auto& step : profile.steps)
        total += step.milliseconds;
    return total;
}

namespace {

// Three decimals: 1234 ms gives "1.234".
std::string seconds(long long milliseconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(milliseconds) / 1000.0);
    return buffer;
}

// Why a profile failed, in one line: each earlier attempt, the profile's own reason, every failed step.
std::string failureText(const ProfileResult& profile) {
    std::string text;
    // Parts are joined with "; ", with no separator before the first.
    auto add = [&](const std::string& part) {
        if (!text.empty())
            text += "; ";
        text += part;
    };
    // Attempts are numbered from 1: two failed starts give "attempt 1 not started: ..." and then
    // "attempt 2 not started: ...".
    for (std::size_t i = 0; i < profile.failedAttempts.size(); ++i)
        add("attempt " + std::to_string(i + 1) + " not started: " + profile.failedAttempts[i].english());
    const auto failure = firstFailure(profile);
    // With no first failure found, only the attempts text is returned, possibly empty.
    if (!failure)
        return text;
    if (!failure->started)
        add("not started" + (failure->reason.empty() ? std::string() : ": " + failure->reason.english()));
    else if (!failure->reason.empty())
        add(failure->reason.english());
    for (const StepFailure& step : failedSteps(profile)) {
        // Steps are shown numbered from 1; an unnamed step is shown by its type number, as "step 3
        // (type 7) " followed by the outcome's name.
        std::string part = "step " + std::to_string(step.index + 1) + " (" +
                           (step.name.empty() ? "type " + std::to_string(step.type) : step.name) + ") " +
                           stepOutcomeName(step.outcome);
        if (!step.reason.empty())
            part += ": " + step.reason.english();
        add(part);
    }
    return text;
}

} // namespace

// A profile that did not start or has its own error fails even when every step passed; one with no
// steps and no error passes.
bool profileFailed(const ProfileResult& profile) {
    if (!profile.started || !profile.error.empty())
        return true;
    for (const auto& step : profile.steps)
        if (stepFailed(step))
            return true;
    return false;
}

ProfileStatus profileStatus(const ProfileResult& profile) {
    // Checked first so a profile that did not start counts as NotStarted, although profileFailed
    // also holds for it.
    if (!profile.started)
        return ProfileStatus::NotStarted;
    return profileFailed(profile) ? ProfileStatus::Failed : ProfileStatus::Ok;
}

void RunTotals::add(const ProfileResult& profile) {
    // Each profile falls under exactly one of ok, failed and notStarted; each step under exactly
    // one outcome count.
    ++profiles;
    switch (profileStatus(profile)) {
    case ProfileStatus::Ok:
        ++ok;
        break;
    case ProfileStatus::Failed:
        ++failed;
        break;
    case ProfileStatus::NotStarted:
        ++notStarted;
        break;
    }
    for (const auto& step : profile.steps) {
        ++steps;
        stepMilliseconds += step.milliseconds;
        switch (step.outcome) {
        case StepOutcome::Ok:
            ++stepsOk;
            break;
        case StepOutcome::NotFound:
            ++stepsNotFound;
            break;
        case StepOutcome::Failed:
            ++stepsFailed;
            break;
        case StepOutcome::Skipped:
            ++stepsSkipped;
            break;
        }
    }
}

RunTotals runTotals(const std::vector<ProfileResult>& profiles) {
    RunTotals totals;
    for (const auto& profile : profiles)
        totals.add(profile);
    return totals;
}

// A failed profile list fails the run even with no profiles; with neither list failure nor
// profiles the run succeeded.
bool runSucceeded(const RunReport& report) {
    if (report.profileListFailed)
        return false;
    for (const auto& profile : report.profiles)
        if (profileFailed(profile))
            return false;
    return true;
}

std::string reportJson(const RunReport& report) {
    using Json = nlohmann::ordered_json;
    // ordered_json keeps members in the order written, which is the order the file shows.
    Json profiles = Json::array();
    for (const auto& profile : report.profiles) {
        Json stepList = Json::array();
        for (const auto& step : profile.steps) {
            Json item{{"index", step.index},
                      {"type", step.type},
                      {"name", step.name},
                      {"content", step.content},
                      {"outcome", stepOutcomeName(step.outcome)},
                      {"error", step.error.english()},
                      {"milliseconds", step.milliseconds},
                      {"screenshotFile", step.screenshotFile}};
            // Only where a failure screenshot was tried: a run without the option writes what it always did.
            if (!step.failureScreenshotFile.empty() || !step.failureScreenshotError.empty()) {
                item["failureScreenshotFile"] = step.failureScreenshotFile;
                item["failureScreenshotError"] = step.failureScreenshotError.english();
            }
            addStepTimelineAndEvidence(item, step);
            stepList.push_back(std::move(item));
        }
        // listIndex is not written: reading back rebuilds it from the profile's position in the
        // array.
        Json item{{"id", profile.profileId},
                  {"started", profile.started},
                  {"driverPath", profile.driverPath},
                  {"sessionOpened", profile.sessionOpened},
                  {"error", profile.error.english()},
                  {"steps", std::move(stepList)}};
        // "data" only with a data table, "failedAttempts" only after a failed start with retries: a profile
        // without either has neither member.
        if (!profile.data.empty()) {
            Json row = Json::object();
            for (const auto& [column, value] : profile.data)
                row[column] = value;
            item["data"] = std::move(row);
        }
        // "values" only when the script stored any: each name's last value, in the order first stored.
        if (!profile.values.empty()) {
            Json values = Json::object();
            for (const auto& [name, value] : profile.values)
                values[name] = value;
            item["values"] = std::move(values);
        }
        if (!profile.failedAttempts.empty()) {
            Json attempts = Json::array();
            for (const auto& reason : profile.failedAttempts)
                attempts.push_back(reason.english());
            item["failedAttempts"] = std::move(attempts);
        }
        profiles.push_back(std::move(item));
    }
    // Totals are counted here from the profiles, so a merged or loaded report gets correct ones.
    const RunTotals totals = runTotals(report.profiles);
    Json document{{"succeeded", runSucceeded(report)},
                  {"interrupted", report.interrupted},
                  {"profileListFailed", report.profileListFailed},
                  {"profiles", std::move(profiles)},
                  {"totals", Json{{"profiles", totals.profiles},
                                  {"started", totals.started()},
                                  {"failedProfiles", totals.failedProfiles()},
                                  {"steps", totals.steps},
                                  {"ok", totals.stepsOk},
                                  {"notFound", totals.stepsNotFound},
                                  {"failed", totals.stepsFailed},
                                  {"skipped", totals.stepsSkipped}}}};
    // Why the list failed: only in a report whose list failed; no other report has the member.
    if (report.profileListFailed && !report.profileListError.empty())
        document["profileListError"] = report.profileListError.english();
    // "run" only with a start time; reportFromJson then reads its three members together.
    if (!report.startedAt.empty())
        document["run"] = Json{{"script", report.scriptName},
                               {"startedAt", report.startedAt},
                               {"wallMilliseconds", report.wallMilliseconds}};
    // Indented by two spaces, non-ASCII kept as UTF-8, and ill-formed UTF-8 replaced by U+FFFD
    // instead of throwing; the text ends with a newline.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Used for attribute values as well as element text, so both quote characters are escaped.
std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // By code point: ill-formed UTF-8 decodes as U+FFFD, so the document is always well-formed.
    for (std::size_t i = 0; i < text.size();) {
        // decodeUtf8 moves i past the decoded code point; the loop has no increment of its own.
        const std::uint32_t c = base::decodeUtf8(text, i);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\t':
            // Tab, newline and carriage return go out as character references because XML
            // attribute normalization would turn the literal characters into spaces.
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            // Other control characters and the non-characters U+FFFE and U+FFFF cannot appear in XML 1.0.
            if (c < 0x20 || c == 0x7f || c == 0xFFFE || c == 0xFFFF)
                base::appendUtf8(out, base::kReplacementCharacter);
            else
                base::appendUtf8(out, c);
        }
    }
    return out;
}

// One test case per profile, plus one for a failed profile list placed before them, inside a
// single testsuite.
std::string junitXml(const RunReport& report) {
    const RunTotals totals = runTotals(report.profiles);
    std::string cases;
    if (report.profileListFailed) {
        // The list case has no steps, so its time is always 0.000.
        std::string message = "the online profile list could not be read";
        if (!report.profileListError.empty())
            message += ": " + report.profileListError.english();
        cases += "  <testcase classname=\"zelvanetool-run\" name=\"online profile list\" time=\"0.000\">\n"
                 "    <failure message=\"" +
                 xmlEscape(message) +
                 "\"/>\n"
                 "  </testcase>\n";
    }
    for (const auto& profile : report.profiles) {
        const long long ms = profileMilliseconds(profile);
        cases += "  <testcase classname=\"zelvanetool-run\" name=\"" + xmlEscape(profile.profileId) + "\" time=\"" +
                 seconds(ms) + "\">\n";
        // Only failing profiles get a failure element; its message is the one-line failureText.
        if (profileFailed(profile))
            cases += "    <failure message=\"" + xmlEscape(failureText(profile)) + "\"/>\n";
        // Failure screenshots as attachments in the form CI servers pick up; none without the option.
        std::string attachments;
        for (const auto& step : profile.steps) {
            if (!step.failureScreenshotFile.empty())
                attachments += "[[ATTACHMENT|" + xmlEscape(step.failureScreenshotFile) + "]]&#10;";
            if (!step.failureScreenshotError.empty())
                attachments += "step " + std::to_string(step.index + 1) +
                               ": no failure screenshot: " + xmlEscape(step.failureScreenshotError.english()) + "&#10;";
        }
        // n failed starts before success give "started on attempt n+1": two failures give attempt
        // 3. Not written for a profile that never started.
        if (profile.started && !profile.failedAttempts.empty())
            attachments += "started on attempt " + std::to_string(profile.failedAttempts.size() + 1) + "&#10;";
        if (!attachments.empty())
            cases += "    <system-out>" + attachments + "</system-out>\n";
        // Each data column becomes a property named "data." plus the column, in the row's order.
        if (!profile.data.empty()) {
            cases += "    <properties>\n";
            for (const auto& [column, value] : profile.data)
                cases += "      <property name=\"data." + xmlEscape(column) + "\" value=\"" + xmlEscape(value) + "\"/>\n";
            cases += "    </properties>\n";
        }

        cases += "  </testcase>\n";
    }
    // The list case counts both as a test and as a failure; errors is always 0, and the suite time
    // is the sum of all step times, not the run's wall time.
    const std::size_t listCase = report.profileListFailed ? 1 : 0;
    const std::size_t tests = totals.profiles + listCase, failures = totals.failedProfiles() + listCase;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"zelvanetool-run\" tests=\"" +
           std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\" errors=\"0\" time=\"" +
           seconds(totals.stepMilliseconds) + "\">\n" + cases + "</testsuite>\n";
}

} // namespace zelvane::report
