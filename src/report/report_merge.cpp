/*
 * Reads JSON reports back into RunReport values, reads report files from disk within a size cap,
 * and joins several reports into one. reportFromJson turns any missing member, wrong type or parse
 * error into nothing by catching every std::exception, so stepFromJson and the member reads may
 * throw freely. readReportFile keeps a file that cannot be read apart from one that holds no
 * report. mergeReports gives each profile a new listIndex so the merged list keeps the order of
 * its inputs.
 */
#include "report/report_merge.h"

#include "report/evidence_json.h"

#include "platform/atomic_file.h"
#include "platform/utf8_path.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zelvane::report {

namespace {

using Json = nlohmann::ordered_json; // keeps a data row's columns in order

// Only these four outcomes are recognised, each by the name stepOutcomeName writes for it; any
// other text gives nothing.
std::optional<StepOutcome> outcomeFromName(const std::string& name) {
    for (auto outcome : {StepOutcome::Ok, StepOutcome::NotFound, StepOutcome::Failed, StepOutcome::Skipped})
        if (name == stepOutcomeName(outcome))
            return outcome;
    return std::nullopt;
}

// Every member here is required: at() throws when one is missing and get() throws on a wrong type,
// and either rejects the whole report.
StepResult stepFromJson(const Json& json) {
    StepResult step;
    step.index = json.at("index").get<std::size_t>();
    step.type = json.at("type").get<int>();
    step.name = json.at("name").get<std::string>();
    step.content = json.at("content").get<std::string>();
    const auto outcome = outcomeFromName(json.at("outcome").get<std::string>());
    if (!outcome)
        throw std::invalid_argument("unknown outcome");
    step.outcome = *outcome;
    // Reasons are stored as their English texts: a known one reads back as its typed reason.
    step.error = Reason::fromText(json.at("error").get<std::string>());
    step.milliseconds = json.at("milliseconds").get<long long>();
    step.screenshotFile = json.at("screenshotFile").get<std::string>();
    // reportJson writes these two members only where a failure screenshot was tried, so without
    // them both fields stay empty; the error member alone is optional and reads as empty.
    if (json.contains("failureScreenshotFile")) {
        step.failureScreenshotFile = json.at("failureScreenshotFile").get<std::string>();
        step.failureScreenshotError = Reason::fromText(json.value("failureScreenshotError", std::string()));
    }
    readStepTimelineAndEvidence(json, step);
    return step;
}

} // namespace

std::optional<RunReport> reportFromJson(const std::string& text) {
    try {
        const Json json = Json::parse(text);
        RunReport report;
        // "succeeded" and "totals" are not read: they are counted again from the profiles whenever
        // the report is written.
        report.profileListFailed = json.at("profileListFailed").get<bool>();
        report.interrupted = json.at("interrupted").get<bool>();
        // Present only in a report whose list failed with a reason; otherwise the reason stays
        // empty.
        if (const auto why = json.find("profileListError"); why != json.end())
            report.profileListError = Reason::fromText(why->get<std::string>());
        // reportJson writes "run" only when startedAt was set; without it these three fields keep
        // their defaults.
        if (const auto run = json.find("run"); run != json.end()) {
            report.scriptName = run->at("script").get<std::string>();
            report.startedAt = run->at("startedAt").get<std::string>();
            report.wallMilliseconds = run->at("wallMilliseconds").get<long long>();
        }
        // listIndex is not stored in the file: it is the profile's position in the array, 0, 1, 2
        // and so on.
        std::size_t position = 0;
        for (const auto& item : json.at("profiles")) {
            ProfileResult profile;
            profile.profileId = item.at("id").get<std::string>();
            profile.listIndex = position++;
            profile.started = item.at("started").get<bool>();
            profile.driverPath = item.at("driverPath").get<std::string>();
            profile.sessionOpened = item.at("sessionOpened").get<bool>();
            profile.error = Reason::fromText(item.at("error").get<std::string>());
            for (const auto& step : item.at("steps"))
                profile.steps.push_back(stepFromJson(step));
            // ordered_json keeps the row's columns in file order; a value that is not a string
            // rejects the report.
            if (const auto row = item.find("data"); row != item.end())
                for (const auto& [column, value] : row->items())
                    profile.data.emplace_back(column, value.get<std::string>());
            if (const auto values = item.find("values"); values != item.end())
                for (const auto& [name, value] : values->items())
                    profile.values.emplace_back(name, value.get<std::string>());
            if (const auto attempts = item.find("failedAttempts"); attempts != item.end())
                for (const auto& reason : *attempts)
                    profile.failedAttempts.push_back(Reason::fromText(reason.get<std::string>()));
            report.profiles.push_back(std::move(profile));
        }
        return report;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// One row: the text with %1 standing for the file's path, once for each of the catalogue's two
// languages.
constexpr ReportFileCatalogue kReportFileCatalogue{std::array<ReportFileCatalogue::Row, 1>{{
    {ReportFileText::NotAReport, "cannot read %1 as a report", "无法将 %1 作为报告读取"},
}}};

} // namespace

const ReportFileCatalogue& reportFileCatalogue() {
    return kReportFileCatalogue;
}

// With a file error the system's reason is shown; without one the file was read but did not parse
// as a report.
std::string ReportFileError::text(base::Language language) const {
    if (file)
        return file->text(language);
    return kReportFileCatalogue.format(ReportFileText::NotAReport, language, {path});
}

base::Result<RunReport, ReportFileError> readReportFile(const std::string& path) {
    const auto text = platform::readWholeFile(platform::pathFromUtf8(path), kMaxReportFileBytes);
    if (!text)
        return ReportFileError{path, text.error()};
    auto report = reportFromJson(*text);
    // A nullopt file error marks "holds no report", as opposed to the read error above.
    if (!report)
        return ReportFileError{path, std::nullopt};
    return std::move(*report);
}

// Only the list flags, the list reason and the profiles are taken; scriptName, startedAt and
// wallMilliseconds stay empty, so the merged report's JSON has no "run" member.
RunReport mergeReports(const std::vector<RunReport>& reports) {
    RunReport merged;
    for (const auto& report : reports) {
        merged.profileListFailed = merged.profileListFailed || report.profileListFailed;
        // The first report with a non-empty list reason supplies it; later reasons are dropped.
        if (merged.profileListError.empty())
            merged.profileListError = report.profileListError;
        merged.interrupted = merged.interrupted || report.interrupted;
        for (const auto& profile : report.profiles) {
            merged.profiles.push_back(profile);
            // Renumbered by merged position: two reports of 2 and 3 profiles give listIndex 0 to
            // 4, in input order.
            merged.profiles.back().listIndex = merged.profiles.size() - 1;
        }
    }
    return merged;
}

} // namespace zelvane::report
