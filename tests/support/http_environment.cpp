// Compiled into every test executable that links zelvane_test_support: the HTTP client's global state
// is set up once before the first test and released after the last.

#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class HttpEnvironment : public ::testing::Environment {
public:
    void SetUp() override { http_ = std::make_unique<zelvane::platform::HttpGlobal>(); }
    void TearDown() override { http_.reset(); }

private:
    std::unique_ptr<zelvane::platform::HttpGlobal> http_;
};

[[maybe_unused]] ::testing::Environment* const httpEnvironment =
    ::testing::AddGlobalTestEnvironment(new HttpEnvironment);

} // namespace
