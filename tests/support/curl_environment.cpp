// Compiled into every test executable that links zelvane_test_support: curl's global state is set up
// once before the first test and released after the last.

#include "platform/curl_global.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CurlEnvironment : public ::testing::Environment {
public:
    void SetUp() override { curl_ = std::make_unique<zelvane::platform::CurlGlobal>(); }
    void TearDown() override { curl_.reset(); }

private:
    std::unique_ptr<zelvane::platform::CurlGlobal> curl_;
};

[[maybe_unused]] ::testing::Environment* const curlEnvironment =
    ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

} // namespace
