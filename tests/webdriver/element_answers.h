#pragma once
// A TWebDriver whose dialect flag a test sets directly, for the element and screenshot tests, and the
// answers a driver gives for a located element in each dialect.

#include "webdriver/web_driver.h"

#include <string>

namespace zelvane::test {

class DialectDriver : public webdriver::TWebDriver {
public:
    std::string NewSession(const std::string&) override { return {}; }
    void setW3C(bool w3c) { FW3C = w3c; }
};

inline constexpr const char* kW3CElementKey = "element-6066-11e4-a52e-4f735466cecf";

// The answer to an element search that found the element with this id.
inline std::string foundAnswer(bool w3c, const std::string& id) {
    if (w3c)
        return R"({"value":{")" + std::string(kW3CElementKey) + R"(":")" + id + R"("}})";
    return R"({"sessionId":"S1","status":0,"value":{"ELEMENT":")" + id + R"("}})";
}

} // namespace zelvane::test
