/*
 * Builds the CSV of the values a run's Store steps collected. collectedNames fixes the columns as
 * the union of stored names, in first-seen order. Each profile then gives a row: its ID, outcome,
 * first failure reason, and its value for each name, left empty where it stored none. Every cell
 * passes through csvCell.
 */
#include "report/collected_values.h"

#include "report/failure_summary.h"
#include "report/run_report.h"

#include <algorithm>

namespace zelvane::report {

namespace {

// -12, 3.50: a number a spreadsheet reads as one, which no formula hides in.
bool isPlainNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Accepts an optional minus, at least one digit, then optionally a dot followed by at least
    // one digit. So "-12" and "3.50" pass, while "-", "1.", ".5", "-1e3" and "1.2.3" fail.
    return !whole.empty() && digits(whole) && digits(fraction) && (dot == std::string_view::npos || !fraction.empty());
}

const char* outcomeText(const runner::ProfileResult& profile) {
    switch (profileStatus(profile)) {
    case ProfileStatus::Ok:
        return "ok";
    case ProfileStatus::Failed:
        return "failed";
    case ProfileStatus::NotStarted:
        break;
    }
    return "not started";
}

std::string reasonText(const runner::ProfileResult& profile) {
    const auto failure = firstFailure(profile);
    if (!failure)
        return {};
    // A profile-level reason wins. Otherwise the first failed step is described; for example index
    // 2 gives "step 3 " followed by its outcome name.
    if (!failure->reason.empty())
        return failure->reason.english();
    if (!failure->firstStep)
        return {};
    const StepFailure& step = *failure->firstStep;
    std::string text = "step " + std::to_string(step.index + 1) + " " + runner::stepOutcomeName(step.outcome);
    if (!step.reason.empty())
        text += ": " + step.reason.english();
    return text;
}

void appendRow(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ',';
        out += csvCell(cells[i]);
    }
    // Each row, the header and the last row included, ends in CRLF.
    out += "\r\n";
}

} // namespace

std::vector<std::string> collectedNames(const std::vector<runner::ProfileResult>& profiles) {
    std::vector<std::string> names;
    for (const auto& profile : profiles)
        for (const auto& [name, value] : profile.values)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    return names;
}

std::string collectedValue(const runner::ProfileResult& profile, std::string_view name) {
    for (const auto& [stored, value] : profile.values)
        if (stored == name)
            return value;
    return {};
}

std::string csvCell(std::string_view text) {
    std::string cell;
    const bool formula =
        !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos && !isPlainNumber(text);
    if (formula)
        cell += '\'';
    cell += text;
    // The apostrophe is added before the quoting check, so it ends up inside the quotes. Inner
    // quotes are doubled, so a"b becomes "a""b".
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string collectedValuesCsv(const std::vector<runner::ProfileResult>& profiles) {
    const std::vector<std::string> names = collectedNames(profiles);
    std::string out = "\xEF\xBB\xBF";
    std::vector<std::string> header{"profile_id", "outcome", "reason"};
    header.insert(header.end(), names.begin(), names.end());
    appendRow(out, header);
    for (const auto& profile : profiles) {
        std::vector<std::string> row{profile.profileId, outcomeText(profile), reasonText(profile)};
        for (const auto& name : names)
            row.push_back(collectedValue(profile, name));
        appendRow(out, row);
    }
    return out;
}

} // namespace zelvane::report
