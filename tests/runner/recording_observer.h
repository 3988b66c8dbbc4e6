#pragma once
// A RunObserver for runner tests: keeps every log line and callback, and can run an action when a given
// line is logged (to press Stop at an exact moment).

#include "runner/run_observer.h"

#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace zelvane::test {

class RecordingObserver : public runner::RunObserver {
public:
    void log(const std::string& line) override {
        lines.push_back(line);
        if (onLine)
            onLine(line);
    }
    void finished() override { ++finishedCalls; }
    void profileStarted(std::size_t index, std::size_t count, const std::string& id) override {
        started.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + id);
    }
    void profileFinished(const runner::ProfileResult& result) override { profiles.push_back(result); }
    void stepStarted(std::size_t index, std::size_t count, script::ActionType type) override {
        stepStarts.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + std::to_string(script::codeOf(type)));
    }
    void stepFinished(const runner::StepResult& result) override { steps.push_back(result); }
    void profileListFailed(const runner::Reason& why) override {
        ++listFailures;
        listFailure = why;
    }

    std::vector<std::string> lines;
    std::vector<std::string> started;
    std::vector<runner::ProfileResult> profiles;
    std::vector<std::string> stepStarts;
    std::vector<runner::StepResult> steps;
    int finishedCalls = 0;
    int listFailures = 0;
    runner::Reason listFailure; // the last one
    std::function<void(const std::string&)> onLine;
};

// True when line is "yyyy-mm-dd hh:nn:ss " followed by text.
inline bool isStampedLine(const std::string& line, const std::string& text) {
    static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
    return line.size() == 20 + text.size() && std::regex_match(line.substr(0, 20), stamp) &&
           line.compare(20, std::string::npos, text) == 0;
}

} // namespace zelvane::test
