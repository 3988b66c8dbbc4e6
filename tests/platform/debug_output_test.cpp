#include "platform/debug_output.h"

#include "support/environment.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane::platform {
namespace {

// The part both systems share: the copy on standard error when ZELVANE_DEBUG is 1, with every hidden
// secret shown as ***, the longer of two overlapping ones first. ZELVANE_DEBUG is read once, at the first
// use, so it is set before; nothing else in this program writes debug output. (Windows also hands the
// lines to OutputDebugStringW, which no test here can read.)
TEST(DebugOutput, StandardErrorShowsHiddenSecretsAsStars) {
    test::setEnv("ZELVANE_DEBUG", "1");
    ASSERT_TRUE(debugOutputEnabled());
    hideInDebugOutput("token-123");
    hideInDebugOutput("token-123456");
    hideInDebugOutput("");
    hideInDebugOutput("token-123");
    testing::internal::CaptureStderr();
    debugOutput("GET /v1/profiles?token=token-123456&again=token-123 failed");
    debugOutput("no secret here");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "GET /v1/profiles?token=***&again=*** failed\nno secret here\n");
}

} // namespace
} // namespace zelvane::platform
