#pragma once
// A TWebDriver for tests of the base class: NewSession is left to a descendant, so this one's does
// nothing, and the test sets the dialect flag directly.

#include "support/fake_webdriver.h"
#include "webdriver/web_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane::test {

class PlainDriver : public webdriver::TWebDriver {
public:
    std::string NewSession(const std::string&) override { return {}; }
    void setW3C(bool w3c) { FW3C = w3c; }
};

// Points driver at the fake with the given session.
template <typename Driver> void attach(Driver& driver, const FakeWebDriver& fake, const std::string& session = "S1") {
    driver.SetPort(fake.port());
    driver.SetSessionID(session);
}

// The start most driver tests share: a fake server and a driver on it with session "S1". Base is the
// GoogleTest class to derive from (TestWithParam<...> for a table of cases).
template <typename Base = ::testing::Test> class AttachedDriver : public Base {
protected:
    AttachedDriver() { attach(d, fake); }

    FakeWebDriver fake;
    PlainDriver d;
};

} // namespace zelvane::test
