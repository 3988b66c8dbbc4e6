#pragma once
// Script text for tests that hand a script to the program from outside (a file, last.json, the command
// line): each step as {"content":...,"type":n}, in the order and form a saved script has. Written by the
// JSON library rather than the program's own writer, so a test's input does not lean on the code it tests.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zelvane::test {

struct ScriptStep {
    int type;            // the action type's code (0 open an address, 3 forced wait, 4 find by ID, ...)
    std::string content; // what the step works with, as typed in the action dialog
};

inline nlohmann::ordered_json stepJson(const ScriptStep& step) {
    return {{"content", step.content}, {"type", step.type}};
}

inline std::string scriptText(const std::vector<ScriptStep>& steps) {
    nlohmann::ordered_json script = nlohmann::ordered_json::array();
    for (const ScriptStep& step : steps)
        script.push_back(stepJson(step));
    return script.dump();
}

} // namespace zelvane::test
