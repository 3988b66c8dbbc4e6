#include "report/report_merge.h"

#include "report/evidence_json.h"

#include "platform/atomic_file.h"
#include "platform/utf8_path.h"

#include <nlohmann/json.hpp>

namespace zelvane::report {

namespace {

using Json = nlohmann::ordered_json; // keeps a data row's columns in order

std::optional<StepOutcome> outcomeFromName(const std::string& name) {
    for (auto outcome : {StepOutcome::Ok, StepOutcome::NotFound, StepOutcome::Failed, StepOutcome::Skipped})
        if (name == stepOutcomeName(outcome))
            return outcome;
    return std::nullopt;
}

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
        report.profileListFailed = json.at("profileListFailed").get<bool>();
        report.interrupted = json.at("interrupted").get<bool>();
        if (const auto why = json.find("profileListError"); why != json.end())
            report.profileListError = Reason::fromText(why->get<std::string>());
        if (const auto run = json.find("run"); run != json.end()) {
            report.scriptName = run->at("script").get<std::string>();
            report.startedAt = run->at("startedAt").get<std::string>();
            report.wallMilliseconds = run->at("wallMilliseconds").get<long long>();
        }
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
            if (const auto row = item.find("data"); row != item.end())
                for (const auto& [column, value] : row->items())
                    profile.data.emplace_back(column, value.get<std::string>());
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

base::Result<RunReport> readReportFile(const std::string& path) {
    const auto text = platform::readWholeFile(platform::pathFromUtf8(path), kMaxReportFileBytes);
    if (!text && text.error().kind == platform::FileError::Kind::TooLarge)
        return base::fail(base::Failure::InvalidInput, text.message());
    auto report = text ? reportFromJson(*text) : std::nullopt;
    if (!report)
        return base::fail(text ? base::Failure::InvalidInput : base::Failure::Io, "cannot read " + path + " as a report");
    return std::move(*report);
}

RunReport mergeReports(const std::vector<RunReport>& reports) {
    RunReport merged;
    for (const auto& report : reports) {
        merged.profileListFailed = merged.profileListFailed || report.profileListFailed;
        if (merged.profileListError.empty())
            merged.profileListError = report.profileListError;
        merged.interrupted = merged.interrupted || report.interrupted;
        for (const auto& profile : report.profiles) {
            merged.profiles.push_back(profile);
            merged.profiles.back().listIndex = merged.profiles.size() - 1;
        }
    }
    return merged;
}

} // namespace zelvane::report
