#pragma once
// The answers a driver gives for a located element in each dialect, for the element and screenshot tests.

#include <string>

namespace zelvane::test {

inline constexpr const char* kW3CElementKey = "element-6066-11e4-a52e-4f735466cecf";

// The answer to an element search that found the element with this id.
inline std::string foundAnswer(bool w3c, const std::string& id) {
    if (w3c)
        return R"({"value":{")" + std::string(kW3CElementKey) + R"(":")" + id + R"("}})";
    return R"({"sessionId":"S1","status":0,"value":{"ELEMENT":")" + id + R"("}})";
}

} // namespace zelvane::test
